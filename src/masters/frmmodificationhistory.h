#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace ravlo {

class ReportView;

// The changes made to one master record, newest first: field, old and new
// value, who changed it and when.
class frmModificationHistory : public QDialog {
    Q_OBJECT
public:
    frmModificationHistory(const QString &table, const QString &key, QWidget *parent = nullptr);

    // Reads the history; a failure is shown and leaves the list empty.
    void load();
    // Shows the record's history modally over parent.
    static void showModal(QWidget *parent, const QString &table, const QString &key);

    QLabel *lblRecord;
    ReportView *lvHistory;
    QPushButton *cmdClose;

private:
    QString m_table;
    QString m_key;
};

} // namespace ravlo
