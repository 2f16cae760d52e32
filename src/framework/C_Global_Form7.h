#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class QFrame;

namespace voran::db {
class DataSet;
}

namespace voran::framework {

// Base of the framework's windows: a fixed-size frame centred on the screen with a white
// tool bar strip on top, and Enter acting as "next field" everywhere in the window.
//
// Derived windows set their own caption and size (the size is fixed when the window is
// first shown), add their tool buttons to ToolBar1 and their fields below Panel_ToolBar,
// in coordinates of the whole client area.
class TCF_Global_Form7 : public QDialog
{
    Q_OBJECT
public:
    explicit TCF_Global_Form7(QWidget *parent = nullptr);
    ~TCF_Global_Form7() override;

    QWidget *Panel_ToolBar() const;
    QWidget *Panel_TopToolBar() const;
    QWidget *ToolBar1() const;
    QFrame *Bevel_Panel() const;

    // Gives each named field exactly `flags` (db::ProviderFlag bits) and clears its
    // required mark, in order; an unknown name fails with the data set's error and
    // leaves the fields before it changed.
    static void SetFlagField(db::DataSet &dataSet, const QStringList &fields, int flags);
    // The named fields (exact, case-sensitive names) become the update key; every other
    // field stops taking part in the WHERE clause of updates.
    static void SetFlagKey(db::DataSet &dataSet, const QStringList &keys);

protected:
    // Sees every character typed anywhere in the window before the focused control does.
    // `key` may be changed; a null character is swallowed. The base handles Enter.
    virtual void FormKeyPress(QObject *sender, QChar &key);

    void keyPressEvent(QKeyEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    bool previewKey(QObject *watched, QEvent *event);

    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::framework
