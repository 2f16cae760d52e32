/*
 * Checks how messages, print dialogs and file dialogs reach the user through an exchangeable seam.
 * With a RecordingSeam alive, calls are recorded and answered from prepared values; with none
 * installed, an offscreen run falls back to the HeadlessSeam, which writes to standard error. The
 * QtDialogSeam tests open real modal dialogs, so they queue a timer first, and its callback
 * inspects and closes the dialog from inside the blocking call. The installed seam is shared by
 * the whole process, so each test has to leave it as it found it.
 */
#include "stderrcapture.h"

#include "platform/uiseam/uiseam.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QHeaderView>
#include <QLibraryInfo>
#include <QLineEdit>
#include <QMessageBox>
#include <QPrinter>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTemporaryFile>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QWidget>

#include <gtest/gtest.h>

#include <stdexcept>
#include <unistd.h>

using namespace voran::uiseam;

TEST(UiSeam, RecordingSeamRecordsKindTextAndWindowAndRestoresThePreviousSeam)
{
    // Kept to prove that the outermost seam puts back whatever was installed before it, which may
    // be nothing.
    UiSeam *before = installedUiSeam();
    {
        RecordingSeam outer;
        {
            RecordingSeam inner;
            QWidget window;
            window.setObjectName(QStringLiteral("F_Teste"));
            auto *child = new QWidget(&window);
            // The message is shown from the child, yet the recorded parent name is that of the
            // window around it. The trailing blank of the text must survive as well.
            showWarning(QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "), child);
            showInformation(QStringLiteral("informação"));
            showError(QStringLiteral("falhou"));
            ASSERT_EQ(inner.messages().size(), 3u);
            EXPECT_EQ(inner.messages()[0].kind, MessageKind::Warning);
            EXPECT_EQ(inner.messages()[0].text, QStringLiteral("Nenhum Mapeamento Encontrado Nesta Data! "));
            EXPECT_EQ(inner.messages()[0].parentName, QStringLiteral("F_Teste"));
            EXPECT_EQ(inner.messages()[1].kind, MessageKind::Information);
            EXPECT_EQ(inner.texts(MessageKind::Error), QStringList{QStringLiteral("falhou")});
            // While two seams are nested, just the inner one receives messages; nothing is passed
            // on to the outer.
            EXPECT_TRUE(outer.messages().empty());
        }
        // The end of the inner scope reinstates the outer seam, so the next message lands there.
        // This relies on seams being destroyed in the reverse order of their creation.
        EXPECT_EQ(installedUiSeam(), &outer);
        showWarning(QStringLiteral("depois"));
        EXPECT_EQ(outer.texts(MessageKind::Warning), QStringList{QStringLiteral("depois")});
    }
    EXPECT_EQ(installedUiSeam(), before);
}

TEST(UiSeam, RunHandlerShowsTheFailureInTheStandardErrorBox)
{
    RecordingSeam seam;
    bool ran = false;
    // True means that the handler ended without an exception, and then no message is shown.
    EXPECT_TRUE(runHandler([&] { ran = true; }));
    EXPECT_TRUE(ran);
    EXPECT_TRUE(seam.messages().empty());

    // The exception does not leave runHandler(): it becomes a false result and an error message
    // with the exception's own text.
    EXPECT_FALSE(runHandler([] { throw std::runtime_error("Tipo de dado inválido!"); }));
    // An int carries no text, so the fixed sentence "Erro desconhecido." takes its place.
    EXPECT_FALSE(runHandler([] { throw 42; }));
    EXPECT_EQ(seam.texts(MessageKind::Error),
              (QStringList{QStringLiteral("Tipo de dado inválido!"), QStringLiteral("Erro desconhecido.")}));
}

TEST(UiSeam, PrintDialogIsAnsweredFromTheRecordingSeam)
{
    RecordingSeam seam;
    QPrinter printer;
    const QString before = printer.outputFileName();
    // Without a prepared answer the recording seam cancels the dialog. The 7 in the request is the
    // highest page on offer, checked again at the end.
    EXPECT_FALSE(execPrintDialog(printer, nullptr, {true, 1, 7}));
    EXPECT_EQ(printer.outputFileName(), before) << "a cancelled dialog leaves the printer alone";

    // Accepts the dialog with a PDF file and pages 2 to 3; all of it must be carried over to the
    // printer, including the switch to a page range.
    seam.setPrintAnswer({true, QStringLiteral("/tmp/saida.pdf"), 2, 3});
    EXPECT_TRUE(execPrintDialog(printer));
    EXPECT_EQ(printer.outputFormat(), QPrinter::PdfFormat);
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/saida.pdf"));
    EXPECT_EQ(printer.printRange(), QPrinter::PageRange);
    EXPECT_EQ(printer.fromPage(), 2);
    EXPECT_EQ(printer.toPage(), 3);

    // The cancelled dialog is recorded too, so there are two entries, and the first is the one
    // with seven pages.
    ASSERT_EQ(seam.printDialogs().size(), 2u);
    EXPECT_EQ(seam.printDialogs()[0].maxPage, 7);
}

TEST(UiSeam, OffscreenRunsAreHeadlessAndWriteMessagesToStandardError)
{
    // Guards the rest of the test: a seam left installed by another test would take the messages,
    // and nothing would reach standard error.
    ASSERT_EQ(installedUiSeam(), nullptr);
    EXPECT_TRUE(isHeadlessEnvironment());
    // Compares addresses, since the fallback is one shared instance.
    EXPECT_EQ(&uiSeam(), &HeadlessSeam::instance());

    // Has to exist before the messages are shown, or they would go past it to the real standard
    // error.
    StderrCapture capture;
    showWarning(QStringLiteral("Data/hora do servidor é muito diferente do computador local."));
    showError(QStringLiteral("ORA-01017: invalid username/password"));
    const QString text = capture.text();
    // The kind becomes a Portuguese prefix, and the line break shows that each message ends its
    // own line.
    EXPECT_TRUE(text.contains(QStringLiteral("Aviso: Data/hora do servidor é muito diferente do computador local.\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("Erro: ORA-01017: invalid username/password\n")));
}

TEST(UiSeam, HeadlessPrintDialogPrintsToTheConfiguredPdfOrCancels)
{
    // The variable is read when the seam is constructed. The first seam therefore keeps its PDF
    // path after the variable is removed, and the second, built later, has none; changing this
    // order would make both behave alike.
    qputenv("VORAN_PRINT_PDF", "/tmp/relatorio.pdf");
    HeadlessSeam fromEnvironment;
    qunsetenv("VORAN_PRINT_PDF");
    HeadlessSeam unset;

    QPrinter printer;
    EXPECT_TRUE(fromEnvironment.printDialog(nullptr, printer, {}));
    EXPECT_EQ(printer.outputFileName(), QStringLiteral("/tmp/relatorio.pdf"));
    // An empty request with no user to choose pages means the whole document.
    EXPECT_EQ(printer.printRange(), QPrinter::AllPages);

    StderrCapture capture;
    QPrinter other;
    EXPECT_FALSE(unset.printDialog(nullptr, other, {}));
    // The cancelled print names the variable to set, so that someone reading the log learns how to
    // get a PDF.
    EXPECT_TRUE(capture.text().contains(QStringLiteral("VORAN_PRINT_PDF")));
}

TEST(UiSeam, QtDialogSeamShowsAMessageBoxWithTheKindsIconAndOneOkButton)
{
    const struct
    {
        MessageKind kind;
        QMessageBox::Icon icon;
    } cases[] = {
        {MessageKind::Warning, QMessageBox::Warning},
        {MessageKind::Information, QMessageBox::Information},
        {MessageKind::Error, QMessageBox::Critical},
    };
    for (const auto &c : cases) {
        QtDialogSeam seam;
        // Starts with an icon that no case expects, so the test fails if the callback never sees a
        // box.
        QMessageBox::Icon seenIcon = QMessageBox::NoIcon;
        QString seenText;
        QList<QAbstractButton *> buttons;
        // Queued before message() is called, because that call blocks in the box's own event loop.
        // The timer fires inside that loop, and the click on Ok ends it.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenIcon = box->icon();
            seenText = box->text();
            buttons = box->buttons();
            box->button(QMessageBox::Ok)->click();
        });
        seam.message(nullptr, c.kind, QStringLiteral("texto"));
        EXPECT_EQ(seenIcon, c.icon);
        EXPECT_EQ(seenText, QStringLiteral("texto"));
        // Just the number of buttons is used once the box has been closed, not the pointers in the
        // list.
        EXPECT_EQ(buttons.size(), 1);
    }
}

// A box carries the caption of the window it belongs to, never the executable's name.
TEST(UiSeam, MessageBoxIsTitledAfterItsWindow)
{
    // The rows cover a normal caption, one whose trailing blank is trimmed, an empty one and no
    // window at all. The last two fall back to the product title.
    const struct
    {
        const char *caption; // nullptr: no parent window
        QString title;
    } cases[] = {
        {"R08 - Mapeamento de Câmaras de Resfriamento", QStringLiteral("R08 - Mapeamento de Câmaras de Resfriamento")},
        {"Pesquisa ", QStringLiteral("Pesquisa")},
        {"", voran::uiseam::kProductTitle},
        {nullptr, voran::uiseam::kProductTitle},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.caption ? c.caption : "no window");
        QWidget window;
        window.setWindowTitle(QString::fromUtf8(c.caption ? c.caption : ""));
        auto *field = new QWidget(&window); // the box is shown from a control of the window
        window.show();
        QString seenTitle;
        // As above, the callback must be waiting before the box opens, and it reads the title
        // while the box is still on screen.
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            seenTitle = box->windowTitle();
            box->button(QMessageBox::Ok)->click();
        });
        QtDialogSeam seam;
        // Passes the control and not the window, so the seam has to find the window itself to get
        // its caption.
        seam.message(c.caption ? field : nullptr, MessageKind::Warning, QStringLiteral("texto"));
        EXPECT_EQ(seenTitle, c.title);
    }
}

// Qt's own file dialog, translated as the library translates Qt, on the suggested folder
// and name, in detail view with every column title whole.
TEST(UiSeam, SaveFileDialogOpensTranslatedOnTheSuggestedFileWithWholeColumnTitles)
{
    QTranslator portuguese;
    // Without the translation file the column title checked at the end would stay in English, so a
    // missing file stops the test here.
    ASSERT_TRUE(portuguese.load(QStringLiteral("qtbase_pt_BR"), QLibraryInfo::path(QLibraryInfo::TranslationsPath)));
    QCoreApplication::installTranslator(&portuguese);
    QTemporaryDir dir;
    // Qt's file dialog restores its view from the user's settings: a user who last chose
    // the list view, and a large desktop font that the default column widths cut.
    QTemporaryDir settings;
    // Points Qt at an empty settings folder before the dialog is created, which keeps the user's
    // real settings out of the test and unchanged.
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, settings.path());
    QSettings(QSettings::UserScope, QStringLiteral("QtProject"))
        .setValue(QStringLiteral("FileDialog/viewMode"), QStringLiteral("List"));
    const QFont desktopFont = QApplication::font();
    QFont large = desktopFont;
    large.setPointSizeF(desktopFont.pointSizeF() * 1.6);
    QApplication::setFont(large);
    const QString suggested = dir.filePath(QStringLiteral("R08-Linha_1-2024-03-05.xlsx"));

    bool qtOwn = false;
    QString directory, fileName, dateTitle;
    QStringList cutTitles;
    QTimer::singleShot(0, [&] {
        QFileDialog *dialog = nullptr;
        // The dialog may not be up yet when the timer fires, so this processes events until it is
        // the active modal widget.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            dialog = qobject_cast<QFileDialog *>(QApplication::activeModalWidget());
            return dialog != nullptr;
        }));
        qtOwn = dialog->testOption(QFileDialog::DontUseNativeDialog);
        directory = dialog->directory().absolutePath();
        // fileNameEdit and treeView are object names inside Qt's own file dialog; a native dialog
        // would have no such children.
        fileName = dialog->findChild<QLineEdit *>(QStringLiteral("fileNameEdit"))->text();
        auto *tree = dialog->findChild<QTreeView *>(QStringLiteral("treeView"));
        ASSERT_NE(tree, nullptr);
        QHeaderView *header = tree->header();
        // Section 3 is the column with the modification date, whose title proves that the
        // translation took effect.
        dateTitle = header->model()->headerData(3, Qt::Horizontal).toString();
        // Polled, because the widths may still change after the dialog appears. The list is
        // emptied at each try, so on failure it names the columns cut at the last one. A 90-pixel
        // section whose title needs 120, for example, is listed. The visible tree also shows that
        // the stored list view was overridden.
        const auto whole = [&] {
            cutTitles.clear();
            for (int i = 0; i < header->count(); ++i)
                if (!header->isSectionHidden(i) && header->sectionSize(i) < header->sectionSizeHint(i))
                    cutTitles << header->model()->headerData(i, Qt::Horizontal).toString();
            // As wide as the titles need, unless the screen is narrower.
            const bool fits = header->length() <= tree->viewport()->width()
                || dialog->frameGeometry().width() >= dialog->screen()->availableGeometry().width();
            return tree->isVisible() && cutTitles.isEmpty() && fits;
        };
        EXPECT_TRUE(QTest::qWaitFor(whole))
            << cutTitles.join(QStringLiteral(", ")).toStdString() << " " << header->length() << " in "
            << tree->viewport()->width() << ", " << tree->isVisible();
        // Ends the blocking saveFileName() call below, which then returns an empty name.
        dialog->reject();
    });
    QtDialogSeam seam;
    int chosen = -1;
    const QString name = seam.saveFileName(nullptr, QStringLiteral("Exporta"), suggested,
                                           {QStringLiteral("Planilha do Excel (*.xlsx)")}, &chosen);
    // The translator and the font belong to the whole application, so they are put back before the
    // results are checked and before other tests run.
    QCoreApplication::removeTranslator(&portuguese);
    QApplication::setFont(desktopFont);
    EXPECT_TRUE(name.isEmpty()) << "rejected";
    EXPECT_TRUE(qtOwn);
    // Both sides are made absolute so that the spelling of the temporary folder's path makes no
    // difference.
    EXPECT_EQ(directory, QDir(dir.path()).absolutePath());
    EXPECT_EQ(fileName, QStringLiteral("R08-Linha_1-2024-03-05.xlsx"));
    EXPECT_EQ(dateTitle, QStringLiteral("Data de modificação"));
}
