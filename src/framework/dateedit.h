#pragma once

#include <QDate>
#include <QWidget>

#include <memory>

class QCalendarWidget;
class QLineEdit;
class QToolButton;

namespace voran::framework {

// Date box with a masked "dd/mm/yyyy" entry and a calendar drop-down. It may be empty,
// which means "no date": date() is then a null QDate.
//
// The date follows the text while it forms a valid date or is blank; leaving the box
// (or Enter) with an incomplete or impossible date puts the last valid date back.
class DateEdit : public QWidget
{
    Q_OBJECT
    Q_PROPERTY(QDate date READ date WRITE setDate NOTIFY dateChanged)
public:
    explicit DateEdit(QWidget *parent = nullptr);
    ~DateEdit() override;

    QDate date() const;              // null when empty
    void setDate(const QDate &date); // an invalid date empties the box
    bool isEmpty() const { return date().isNull(); }
    QString text() const; // "dd/mm/yyyy", or "" when empty
    void clear();

    void showCalendar();
    void hideCalendar();
    bool isCalendarVisible() const;

    QLineEdit *lineEdit() const;
    QToolButton *dropDownButton() const;
    QCalendarWidget *calendar() const;

    QSize sizeHint() const override;

signals:
    void dateChanged(const QDate &date);
    void editingFinished();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace voran::framework
