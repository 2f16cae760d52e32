#include "selection.h"

#include "linhaproducao.h"
#include "sqlresource.h"
#include "reopendataset.h"

#include "framework/dateedit.h"
#include "framework/dblookupcombobox.h"
#include "platform/uiseam/uiseam.h"

#include <QAbstractButton>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace voran::reports {

QueryChain::QueryChain(db::Connection &connection, const QString &resourcePath)
    : query(connection)
    , data(&query)
{
    query.setSql(sqlLines(resourcePath));
}

void QueryChain::reopenUnlessSame()
{
    if (query.sql() != m_sql) {
        m_sql = query.sql();
        m_bindNames = query.bindNames();
        m_kept = false;
    }
    std::vector<db::Value> binds;
    binds.reserve(size_t(m_bindNames.size()));
    for (const QString &name : m_bindNames)
        binds.push_back(query.param(name));
    // Same kind as well as same value: a date and a time-stamp of midnight compare equal.
    const auto same = [](const db::Value &a, const db::Value &b) { return a.kind() == b.kind() && a == b; };
    if (m_kept && data.isOpen() && std::equal(binds.begin(), binds.end(), m_binds.begin(), m_binds.end(), same))
        return;
    m_kept = false;
    reopenDataSet(data);
    m_binds = std::move(binds);
    m_kept = true;
}

void QueryChain::forget() { m_kept = false; }

FilterFields setUpSelection(QWidget &form, const SelectionWidgets &w, db::Connection &connection, db::DataSet &lines,
                            const search::FilterField::Config &destinos, const search::FilterField::Config &lotes,
                            const search::FilterField::Config &camaras, std::function<void()> lineCloseUp)
{
    w.line->setListSource(&lines);
    w.line->setKeyField(QStringLiteral("ID_LINHA_PRODUCAO"));
    w.line->setListField(QStringLiteral("DESCRICAO"));
    QObject::connect(w.line, &framework::DBLookupComboBox::closeUp, &form,
                     [&form, closeUp = std::move(lineCloseUp)] { uiseam::runHandler(closeUp, &form); });

    const QIcon glyph = form.style()->standardIcon(QStyle::SP_FileDialogContentsView);
    for (QAbstractButton *b : {w.destinosButton, w.lotesButton, w.camarasButton})
        b->setIcon(glyph);

    search::FilterField::Context context;
    context.connection = &connection;
    framework::DateEdit *date = w.slaughterDate;
    context.slaughterDate = [date] { return date->date(); };
    context.company = [&lines] {
        return lines.isOpen() && !lines.isEmpty() ? lines.value(QStringLiteral("CODIGO_EMPRESA")) : db::Value();
    };
    FilterFields f;
    f.destinos = new search::FilterField(w.destinos, w.destinosButton, w.destinosLabel, destinos, context, &form);
    f.lotes = new search::FilterField(w.lotes, w.lotesButton, w.lotesLabel, lotes, context, &form);
    f.camaras = new search::FilterField(w.camaras, w.camarasButton, w.camarasLabel, camaras, context, &form);
    return f;
}

void showSelection(const SelectionWidgets &w, db::DataSet &lines)
{
    w.slaughterDate->setDate(QDate::currentDate());
    openLineList(*w.line, lines);
}

} // namespace voran::reports
