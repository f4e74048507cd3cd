#pragma once

#include <QWidget>

namespace ravlo {

// The etched separator drawn above a dialog's buttons: a shadow line and a
// highlight line, always 30 twips high, as wide as the window makes it.
class CtlLiner : public QWidget {
    Q_OBJECT
public:
    explicit CtlLiner(QWidget *parent = nullptr);
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
};

} // namespace ravlo
