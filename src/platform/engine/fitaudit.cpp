#include "fitaudit.h"

namespace voran::engine {

std::vector<FitFinding> auditFit(const Document &document)
{
    std::vector<FitFinding> out;
    for (int i = 0; i < document.pageCount(); ++i) {
        const Page &page = document.page(i);
        for (const FitNote &note : page.fitNotes()) {
            if (note.fit != Fit::Cut && note.fit != Fit::Overflow && note.fit != Fit::Split)
                continue;
            FitFinding f;
            f.page = page.number();
            f.element = document.elementName(note.element);
            f.fit = note.fit;
            f.value = note.value;
            f.shown = note.shown;
            f.number = note.number;
            QStringList lines;
            for (size_t k = note.item; k < note.item + size_t(note.lines) && k < page.items().size(); ++k)
                lines << page.items()[k].text;
            f.printed = lines.join(QLatin1Char('|'));
            // Read from what is on the page, not from the note alone: a cut text must
            // end with its mark, an overflowing number must show only the mark.
            const bool marked = !lines.isEmpty() && lines.last().endsWith(QChar(0x2026));
            if (note.fit == Fit::Cut)
                f.fault = note.number || !marked;
            else
                f.fault = true;
            out.push_back(std::move(f));
        }
    }
    return out;
}

QString describe(const FitFinding &f)
{
    return QStringLiteral("page %1\t%2\t%3%4\tprinted \"%5\"\tvalue \"%6\"")
        .arg(f.page)
        .arg(f.element, fitName(f.fit), f.fault ? QStringLiteral(" (fault)") : QString(), f.printed, f.value);
}

} // namespace voran::engine
