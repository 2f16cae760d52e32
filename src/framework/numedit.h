#pragma once

#include <QLineEdit>

#include <functional>

namespace voran::framework {

// Single-line edit box for one number. While typing it accepts only what can form a
// number with `Decimals` digits after the separator (minus toggles the sign, the
// separator jumps to the decimals); without the focus it paints the value formatted
// with thousands separators. Separators are the library's number format's.
class TNumEdit : public QLineEdit
{
    Q_OBJECT
    Q_PROPERTY(Qt::Alignment Alignment READ Alignment WRITE setAlignment)
    Q_PROPERTY(int Decimals READ Decimals WRITE setDecimals)
    Q_PROPERTY(double MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(double MinValue READ MinValue WRITE setMinValue)
    Q_PROPERTY(bool ShowSeparator READ ShowSeparator WRITE setShowSeparator)
    Q_PROPERTY(double Value READ Value WRITE setValue)
public:
    using OutOfRangeHandler = std::function<void(QObject *sender)>;

    explicit TNumEdit(QWidget *parent = nullptr);
    ~TNumEdit() override;

    Qt::Alignment Alignment() const { return alignment() & Qt::AlignHorizontal_Mask; }
    void setAlignment(Qt::Alignment alignment); // left, right or centre
    int Decimals() const { return m_decimals; }
    void setDecimals(int decimals); // 0..255
    double MaxValue() const { return m_maxValue; }
    void setMaxValue(double value) { m_maxValue = value; }
    double MinValue() const { return m_minValue; }
    void setMinValue(double value) { m_minValue = value; }
    bool ShowSeparator() const { return m_showSeparator; }
    void setShowSeparator(bool show);
    double Value() const;
    void setValue(double value);

    // Called instead of the beep when the box is left with a value out of range.
    void setOnOutOfRange(OutOfRangeHandler handler) { m_onOutOfRange = std::move(handler); }

    // The number a text stands for: its digits and first decimal separator, negative when
    // it starts with "-"; every other character is ignored.
    static double TextoParaValor(const QString &text);
    // What the box paints while it does not have the focus.
    QString paintedText() const;

signals:
    void entered();                 // the focus arrived (after the text was rewritten)
    void exited();                  // the focus left with a value in range
    void keyDown(QKeyEvent *event); // every key press, before the box handles it
    void beeped();                  // a refused key, or out of range without a handler

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void beep();
    bool allSelected() const;
    bool ValidaFaixa();
    void FiltraTecla(QChar &key);
    void TrocaSinal(QChar &key);
    void TrataSeparadorDecimal(QChar &key);
    void LimitaDecimais(QChar &key);
    void setTextKeepingCaret(const QString &text, int caret);

    int m_decimals = 2;
    double m_maxValue = 0;
    double m_minValue = 0;
    bool m_showSeparator = true;
    bool m_selectOnClick = false;
    bool m_entered = false; // the box is the window's current field
    OutOfRangeHandler m_onOutOfRange;
};

} // namespace voran::framework
