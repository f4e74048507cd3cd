#pragma once

#include <QStringList>
#include <QVector>
#include <QWidget>

class QFrame;
class QLabel;
class QMdiSubWindow;

namespace ravlo {

class ReportView;

// A read-only list of the products whose stock count has fallen to a
// threshold, read once when it opens.
class StockWatchList : public QWidget {
    Q_OBJECT
public:
    // Reads the list; "sufficient" message when no product is at the threshold.
    void load();
    void FillListview();

    QFrame *shpBar;
    QLabel *lblTitle;
    ReportView *lvList;

protected:
    struct Setup {
        const char *objectName;
        QString caption;
        QString title;
        QString stockHeader;
        QVector<QStringList> (*read)();
    };
    StockWatchList(const Setup &setup, QWidget *parent);

    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void layoutControls();

    Setup m_setup;
    QVector<QStringList> m_rows;
};

// Products with 10 or fewer in stock.
class frmCSList : public StockWatchList {
    Q_OBJECT
public:
    explicit frmCSList(QWidget *parent = nullptr);
};

// Products with fewer than 6 in stock.
class frmOSList : public StockWatchList {
    Q_OBJECT
public:
    explicit frmOSList(QWidget *parent = nullptr);
};

} // namespace ravlo
