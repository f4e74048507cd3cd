#pragma once

#include "masters/mastertables.h"

#include <QStringList>
#include <QVector>
#include <QWidget>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QMdiSubWindow;
class QPushButton;
class QToolBar;

namespace ravlo {

class ReportView;

// The list screen of a master table: the rows in a report list, a quick search
// on one column, header-click sorting and the command words of CommandPass.
// Everything in which the members differ comes from their MasterTable.
class MasterList : public QWidget {
    Q_OBJECT
public:
    explicit MasterList(const MasterTable &table, QWidget *parent = nullptr);

    const MasterTable &table() const { return m_table; }

    // The opening: reads the table ("empty" message when it has no rows).
    void load();
    // What every return to the front does: position, field box, focus.
    void activate();

    // "New", "Update", "Delete", "Refresh", "Export", "Close"; other words do nothing.
    void CommandPass(const QString &srcPerformWhat);
    void FillListview();
    void ReloadListview();
    void search();

    // The code of the row last clicked; empty after every refill.
    QString selectedKey() const { return m_selectedKey; }

    QFrame *shpBar = nullptr;
    QLabel *lblTitle = nullptr;
    // The quick search; all null for a member without one.
    QLabel *searchLabel = nullptr;
    QComboBox *cboFields = nullptr;
    QLabel *arrow = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    ReportView *lvList = nullptr;
    // Buttons (fraLeft and its six) or the toolbar tbMenu, as the member has.
    QFrame *fraLeft = nullptr;
    QList<QPushButton *> commandButtons;
    QToolBar *tbMenu = nullptr;

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

    // Places the controls for the window's size; a member with its own layout overrides it.
    virtual void layoutControls();
    // The search row (caption, field, arrow, text, button) from `leftTwips` along the top.
    void placeSearchRow(int leftTwips);

private:
    void buildSearch();
    void buildButtons();
    void buildToolbar();
    void adoptFrame(QMdiSubWindow *frame);
    void snapToMinimum();
    void clearSelection();
    void commandNew();
    void commandUpdate();
    void commandDelete();
    // The delete after its checks and confirmation.
    void deleteSelected();

    const MasterTable &m_table;
    QVector<QStringList> m_rows;   // what the list shows, from the last query
    QString m_selectedKey;
    QString m_selectedName;        // sub-item 1 of that row
};

// The members. Each is its own class, so the form registry keeps one of each.
class frmSupplier : public MasterList {
    Q_OBJECT
public:
    explicit frmSupplier(QWidget *parent = nullptr) : MasterList(MasterTables::supplier(), parent) {}
};

class frmPCategory : public MasterList {
    Q_OBJECT
public:
    explicit frmPCategory(QWidget *parent = nullptr) : MasterList(MasterTables::category(), parent) {}
};

class frmUserType : public MasterList {
    Q_OBJECT
public:
    explicit frmUserType(QWidget *parent = nullptr) : MasterList(MasterTables::userType(), parent) {}
};

class frmZipCode : public MasterList {
    Q_OBJECT
public:
    explicit frmZipCode(QWidget *parent = nullptr) : MasterList(MasterTables::zipCode(), parent) {}
};

class frmUser : public MasterList {
    Q_OBJECT
public:
    explicit frmUser(QWidget *parent = nullptr) : MasterList(MasterTables::user(), parent) {}
};

} // namespace ravlo
