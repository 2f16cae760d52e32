// Every window of the library, at the fonts a desktop may give it and at the scale
// factor of the process (QT_SCALE_FACTOR; ctest runs this at 1 and 1.5): no visible
// caption is wider or taller than the room it has, no control leaves its parent, and
// no two visible controls overlap.
#include "windowtest.h"

#include "framework/U_Preview7.h"
#include "framework/C_Global_Form7.h"
#include "framework/C_Print_Form7.h"
#include "app/lifecycle.h"
#include "app/sessionexports.h"
#include "session/connectsession.h"
#include "librarysampleplant.h"
#include "platform/suitedb/sampleplant.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QTemporaryDir>

#include <functional>
#include <memory>

using namespace voran;

namespace {

struct Fault
{
    QString window, what;
};

bool isControl(const QWidget *w)
{
    return qobject_cast<const QLabel *>(w) || qobject_cast<const QAbstractButton *>(w)
        || qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
        || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QAbstractScrollArea *>(w)
        || w->inherits("voran::framework::DateEdit") || w->inherits("voran::framework::TNumEdit");
}

// A control that is part of another control (a combo box's line edit, a table's
// header) is that control's business.
bool insideControl(const QWidget *w, const QWidget *window)
{
    for (const QWidget *p = w->parentWidget(); p && p != window; p = p->parentWidget())
        if (isControl(p))
            return true;
    return false;
}

QString nameOf(const QWidget *w)
{
    QString text;
    if (auto *l = qobject_cast<const QLabel *>(w))
        text = l->text();
    else if (auto *b = qobject_cast<const QAbstractButton *>(w))
        text = b->text();
    else if (auto *g = qobject_cast<const QGroupBox *>(w))
        text = g->title();
    return QStringLiteral("%1 %2%3").arg(QString::fromLatin1(w->metaObject()->className()), w->objectName(),
                                         text.isEmpty() ? QString() : QStringLiteral(" \"%1\"").arg(text));
}

QRect inWindow(const QWidget *w, const QWidget *window) { return QRect(w->mapTo(window, QPoint(0, 0)), w->size()); }

// The room a caption needs: what the widget asks for itself.
QSize needed(const QWidget *w)
{
    if (auto *g = qobject_cast<const QGroupBox *>(w)) {
        const QFontMetrics fm(g->font());
        return QSize(fm.horizontalAdvance(g->title()) + fm.averageCharWidth() * 2, fm.height());
    }
    return w->minimumSizeHint()
        .expandedTo(qobject_cast<const QLabel *>(w) ? w->sizeHint() : w->minimumSizeHint())
        .expandedTo(qobject_cast<const QAbstractButton *>(w) ? w->sizeHint() : QSize());
}

bool hasCaption(const QWidget *w)
{
    if (auto *l = qobject_cast<const QLabel *>(w))
        return !l->text().isEmpty() && !l->wordWrap() && l->pixmap().isNull();
    if (auto *b = qobject_cast<const QAbstractButton *>(w))
        return !b->text().isEmpty();
    if (auto *g = qobject_cast<const QGroupBox *>(w))
        return !g->title().isEmpty();
    return false;
}

std::vector<Fault> check(QWidget *window, const QString &label)
{
    std::vector<Fault> faults;
    std::vector<QWidget *> controls;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(window) || w->isWindow())
            continue;
        if (hasCaption(w) && !insideControl(w, window)) {
            const QSize need = needed(w);
            if (w->width() < need.width() || w->height() < need.height())
                faults.push_back({label,
                                  QStringLiteral("%1 is %2x%3 but needs %4x%5")
                                      .arg(nameOf(w))
                                      .arg(w->width())
                                      .arg(w->height())
                                      .arg(need.width())
                                      .arg(need.height())});
        }
        if (!isControl(w) || insideControl(w, window))
            continue;
        controls.push_back(w);
        const QWidget *parent = w->parentWidget();
        if (parent && parent != window && !parent->rect().contains(w->geometry()))
            faults.push_back({label, QStringLiteral("%1 leaves its parent %2").arg(nameOf(w), parent->objectName())});
    }
    for (size_t i = 0; i < controls.size(); ++i)
        for (size_t j = i + 1; j < controls.size(); ++j) {
            const QRect a = inWindow(controls[i], window), b = inWindow(controls[j], window);
            if (a.intersects(b))
                faults.push_back({label, QStringLiteral("%1 overlaps %2").arg(nameOf(controls[i]), nameOf(controls[j]))});
        }
    return faults;
}

struct WindowCase
{
    const char *name;
    std::function<QWidget *()> make;
};

class WindowFit : public LibraryOnSamplePlant
{
};

} // namespace

TEST_F(WindowFit, EveryWindowFitsItsCaptionsAtDesktopFontsAndScales)
{
    const std::vector<WindowCase> windows = {
        {"TCF_Global_Form7",
         [] {
             auto *w = new framework::TCF_Global_Form7;
             w->resize(615, 335);
             return w;
         }},
        {"TCF_Print_Form7", [] { return new framework::TCF_Print_Form7; }},
        {"R08", [] { return app::createWindow(app::windowFactories().rMapeamentoCamaraResfriamentoV6, "R08"); }},
        {"R10", [] { return app::createWindow(app::windowFactories().rMapaRegistroPHV6, "R10"); }},
        {"F_PesquisaGlobal7", [] { return app::F_PesquisaGlobal7(); }},
        {"F_PesquisaGlobal7Report", [] { return app::F_PesquisaGlobal7Report(); }},
        {"TCF_Preview7", [] { return new framework::TCF_Preview7; }},
    };
    struct FontCase
    {
        const char *family;
        double points;
    };
    const FontCase fonts[] = {{"DejaVu Sans", 9}, {"Liberation Sans", 8}};
    std::vector<Fault> faults;
    for (const FontCase &f : fonts) {
        QFont font(QString::fromLatin1(f.family));
        font.setPointSizeF(f.points);
        if (QFontInfo(font).family() != font.family()) {
            ADD_FAILURE() << f.family << " is not installed (scripts/bootstrap installs it)";
            continue;
        }
        const QString at = QStringLiteral("%1 %2 pt, scale %3")
                               .arg(QString::fromLatin1(f.family))
                               .arg(f.points)
                               .arg(qApp->devicePixelRatio());
        for (const WindowCase &c : windows) {
            QWidget *w = c.make();
            ASSERT_NE(w, nullptr) << c.name;
            // The designed font is the window's own; the desktop's replaces it, and the
            // window's parts inherit it but for what they set themselves (bold).
            const QFont designed = w->font();
            w->setFont(font);
            w->show();
            QApplication::processEvents();
            for (Fault &fault : check(w, QStringLiteral("%1 at %2").arg(QString::fromLatin1(c.name), at)))
                faults.push_back(std::move(fault));
            w->hide();
            w->setFont(designed);
            const bool shared = QString::fromLatin1(c.name).startsWith(QLatin1String("F_Pesquisa"));
            if (!shared)
                delete w;
        }
    }
    for (const Fault &f : faults)
        ADD_FAILURE() << qPrintable(f.window) << ": " << qPrintable(f.what);
}

TEST_F(WindowFit, DesignedFontKeepsTheDesignedSize)
{
    // At the font they were drawn for ("MS Sans Serif" 8 pt, drawn with Liberation Sans)
    // the report windows open at their designed size. (The search dialogs' case choices
    // ask for Tahoma, which falls back to a wider face, and their glyph buttons for
    // icons: they open a few pixels larger.)
    struct Designed
    {
        const char *name;
        std::function<QWidget *()> make;
        QSize size;
        bool owned;
    };
    const Designed windows[] = {
        {"R08", [] { return app::createWindow(app::windowFactories().rMapeamentoCamaraResfriamentoV6, "R08"); },
         QSize(508, 435), true},
        {"R10", [] { return app::createWindow(app::windowFactories().rMapaRegistroPHV6, "R10"); }, QSize(560, 502), true},
    };
    for (const Designed &d : windows) {
        QWidget *w = d.make();
        w->show();
        QApplication::processEvents();
        EXPECT_EQ(w->size(), d.size) << d.name;
        for (const Fault &f : check(w, QString::fromLatin1(d.name) + QStringLiteral(" at its own font")))
            ADD_FAILURE() << qPrintable(f.what);
        w->hide();
        if (d.owned)
            delete w;
    }
}
