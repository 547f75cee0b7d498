#pragma once

#include <QColor>
#include <QProgressBar>

// A progress bar that draws its percentage as text on the bar: range 0 to 100 and step 1
// unless set otherwise, a dark blue bar on white.
class TextProgressBar : public QProgressBar {
    Q_OBJECT
public:
    explicit TextProgressBar(QWidget *parent = nullptr);

    void setStep(int step) { step_ = step; }
    int step() const { return step_; }
    // Advances by one step, stopping at the maximum.
    void stepIt();
    int percent() const;
    // "%d%%" of the current percentage, or empty while the text is hidden.
    QString text() const override;

    void setBarColor(const QColor &color);
    QColor barColor() const { return bar_; }
    void setBackgroundColor(const QColor &color);
    QColor backgroundColor() const { return background_; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int step_ = 1;
    QColor bar_;
    QColor background_;
};
