#include "windowtest.h"

#include "framework/C_Print_Form7.h"
#include "platform/uiseam/uiseam.h"

#include <QEventLoop>
#include <QLineEdit>
#include <QMenu>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>

#include <algorithm>
#include <stdexcept>

using voran::framework::TCF_Print_Form7;
using voran::uiseam::MessageKind;
using voran::uiseam::RecordingSeam;

namespace {

// A report window that replaces only Visualiza, with one filter field whose exit is logged.
class VisualizaOnlyWindow : public TCF_Print_Form7
{
public:
    QStringList log;
    std::function<void(QObject *)> onVisualiza;
    QLineEdit *field = new QLineEdit(this);

    VisualizaOnlyWindow()
    {
        field->setObjectName(QStringLiteral("edtLote"));
        field->setGeometry(115, 74, 100, 21);
        field->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == field && event->type() == QEvent::FocusOut)
            log << QStringLiteral("exit");
        return TCF_Print_Form7::eventFilter(watched, event);
    }

protected:
    void B_VisualizaClick(QObject *sender) override
    {
        TCF_Print_Form7::B_VisualizaClick(sender);
        log << QStringLiteral("Visualiza:") + sender->objectName();
        if (onVisualiza)
            onVisualiza(sender);
    }
};

// Binds one handler to both buttons, as a window that tells them apart by the sender.
class OneHandlerWindow : public TCF_Print_Form7
{
public:
    QStringList senders;

    OneHandlerWindow()
    {
        bindVisualizaClick([this](QObject *sender) { senders << sender->objectName(); });
        bindImprimeClick([this](QObject *sender) { senders << sender->objectName(); });
    }
    using TCF_Print_Form7::Visualiza1Click;
};

} // namespace

TEST(PrintForm7, ClickRunsTheFieldsExitBeforeTheHandlerWithTheButtonAsSender)
{
    RecordingSeam seam;
    VisualizaOnlyWindow w;
    ASSERT_TRUE(showActive(&w));
    w.field->setFocus();
    typeText(QStringLiteral("7"));
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);

    EXPECT_EQ(w.log, (QStringList{QStringLiteral("exit"), QStringLiteral("Visualiza:B_Visualiza")}));
    EXPECT_FALSE(w.field->hasFocus());
    EXPECT_TRUE(seam.messages().empty());
}

TEST(PrintForm7, ImprimeDoesNothingWhenOnlyVisualizaIsReplaced)
{
    RecordingSeam seam;
    VisualizaOnlyWindow w;
    ASSERT_TRUE(showActive(&w));
    w.field->setFocus();
    QSignalSpy clicked(w.B_Imprime(), &QAbstractButton::clicked);
    QTest::mouseClick(w.B_Imprime(), Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
    // The accelerator clicks the button animated, a moment later.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clicked.count() == 2; }, 5000)) << clicked.count();
    ASSERT_TRUE(processEventsUntilIdle());

    EXPECT_EQ(w.log, QStringList{QStringLiteral("exit")}) << "the field is left, no handler runs";
    EXPECT_TRUE(seam.messages().empty());
    EXPECT_TRUE(w.isVisible());
}

TEST(PrintForm7, AClickWhileTheHandlerRunsIsDroppedSilently)
{
    RecordingSeam seam;
    VisualizaOnlyWindow w;
    int runs = 0;
    w.onVisualiza = [&](QObject *) {
        if (++runs > 1)
            return;
        // The handler lets waiting events through, as a modal preview does.
        QEventLoop loop;
        QTimer::singleShot(0, &w, [&] {
            QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
            loop.quit();
        });
        loop.exec();
    };
    ASSERT_TRUE(showActive(&w));
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(seam.messages().empty());

    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    EXPECT_EQ(runs, 2) << "the guard is free again once the handler ended";
}

TEST(PrintForm7, AFailingHandlerIsShownInTheErrorBoxAndReleasesTheGuard)
{
    RecordingSeam seam;
    VisualizaOnlyWindow w;
    int runs = 0;
    w.onVisualiza = [&](QObject *) {
        ++runs;
        if (runs == 1)
            throw std::runtime_error("Erro ao gerar o relatório");
    };
    ASSERT_TRUE(showActive(&w));
    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    EXPECT_EQ(seam.texts(MessageKind::Error), QStringList{QStringLiteral("Erro ao gerar o relatório")});
    EXPECT_TRUE(w.isVisible());

    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(seam.messages().size(), 1u);
}

TEST(PrintForm7, ButtonsAcceleratorsAndMenuItemsReachTheBoundHandlerThroughTheGuard)
{
    RecordingSeam seam;
    OneHandlerWindow w;
    ASSERT_TRUE(showActive(&w));

    QTest::mouseClick(w.B_Visualiza(), Qt::LeftButton);
    QTest::mouseClick(w.B_Imprime(), Qt::LeftButton);
    QTest::keyClick(&w, Qt::Key_V, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.senders.size() == 3; }, 5000)) << w.senders.join(',').toStdString();
    QTest::keyClick(&w, Qt::Key_I, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.senders.size() == 4; }, 5000)) << w.senders.join(',').toStdString();
    for (QAction *action : w.Print_PopupMenu()->actions()) {
        if (action->objectName() == QLatin1String("Imprime1"))
            action->trigger();
    }
    w.Visualiza1Click(nullptr);

    EXPECT_EQ(w.senders,
              (QStringList{QStringLiteral("B_Visualiza"), QStringLiteral("B_Imprime"), QStringLiteral("B_Visualiza"),
                           QStringLiteral("B_Imprime"), QStringLiteral("B_Imprime"), QStringLiteral("B_Visualiza")}));
}

TEST(PrintForm7, PopupMenuIsBuiltButNotAttached)
{
    OneHandlerWindow w;
    ASSERT_TRUE(showActive(&w));
    QStringList items;
    for (QAction *action : w.Print_PopupMenu()->actions())
        items << (action->isSeparator() ? QStringLiteral("-")
                                        : action->text() + QLatin1Char(' ') + action->shortcut().toString());
    EXPECT_EQ(items,
              (QStringList{QStringLiteral("&Visualiza Ctrl+I"), QStringLiteral("&Imprime Ctrl+P"), QStringLiteral("-"),
                           QStringLiteral("&Sair Ctrl+F4")}));

    QTest::keyClick(&w, Qt::Key_I, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_P, Qt::ControlModifier);
    QTest::keyClick(&w, Qt::Key_F4, Qt::ControlModifier);
    ASSERT_TRUE(processEventsUntilIdle());
    EXPECT_TRUE(w.senders.isEmpty());
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(w.contextMenuPolicy(), Qt::DefaultContextMenu);
}

TEST(PrintForm7, SairClosesTheWindow)
{
    OneHandlerWindow byMouse;
    ASSERT_TRUE(showActive(&byMouse));
    QTest::mouseClick(byMouse.B_Sair(), Qt::LeftButton);
    EXPECT_FALSE(byMouse.isVisible());

    OneHandlerWindow byKey;
    ASSERT_TRUE(showActive(&byKey));
    QTest::keyClick(&byKey, Qt::Key_S, Qt::AltModifier);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !byKey.isVisible(); }, 5000));
}

TEST(PrintForm7, ToolBarButtons)
{
    TCF_Print_Form7 w;
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Relatorio"));
    EXPECT_EQ(w.size(), QSize(481, 199));
    w.show(); // the tool bar's layout places the buttons
    QApplication::processEvents();
    struct Expected
    {
        QToolButton *button;
        const char *caption;
        const char *hint;
    } buttons[] = {
        {w.B_Visualiza(), "&Visualiza", "Exibir o relatório em vídeo"},
        {w.B_Imprime(), "&Imprime", "Imprimir o relatório"},
        {w.B_Sair(), "&Sair", "Fechar a janela"},
    };
    int left = 5;
    for (const Expected &e : buttons) {
        EXPECT_EQ(e.button->parentWidget(), w.ToolBar1());
        EXPECT_EQ(e.button->text(), QString::fromUtf8(e.caption));
        EXPECT_EQ(e.button->toolTip(), QString::fromUtf8(e.hint));
        // At the designed size (65 x 26 from x = 5, 70 and 143) unless the caption needs
        // more, in order, with the divider between Imprime and Sair.
        const QRect g = e.button->geometry();
        EXPECT_EQ(g.x(), left) << e.caption;
        EXPECT_EQ(g.y(), 2) << e.caption;
        EXPECT_EQ(g.height(), 26) << e.caption;
        EXPECT_EQ(g.width(), std::max(65, e.button->sizeHint().width())) << e.caption;
        left = g.x() + g.width() + (e.button == w.B_Imprime() ? 8 : 0);
        EXPECT_TRUE(e.button->autoRaise());
        EXPECT_TRUE(e.button->font().bold());
        EXPECT_EQ(e.button->palette().color(QPalette::ButtonText), QColor(0, 0, 128));
        EXPECT_EQ(e.button->focusPolicy(), Qt::NoFocus) << "a click leaves the focus in the field";
    }
}

TEST(PrintForm7, ConfiguraOpensThePrintDialogWithPageRange)
{
    RecordingSeam seam;
    TCF_Print_Form7 w;
    w.B_ConfiguraClick(&w);
    ASSERT_EQ(seam.printDialogs().size(), 1u);
    EXPECT_TRUE(seam.printDialogs().front().pageRangeEnabled);
    EXPECT_NE(w.PrintDialog1Printer(), nullptr);
}
