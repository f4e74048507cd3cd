/*
 * Shows one record's audit history in a modal dialog. The constructor lays out a label, a
 * five-column list and a Close button, and load fills the list from Audit::history. showModal ties
 * these together by building, loading, sizing, centering, running and then deleting the box, in
 * that order.
 */
#include "masters/frmmodificationhistory.h"

#include "foundation/errors.h"
#include "foundation/formhelpers.h"
#include "foundation/reportview.h"
#include "foundation/sharedresources.h"
#include "masters/audit.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ravlo {

frmModificationHistory::frmModificationHistory(const QString &table, const QString &key, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::CustomizeWindowHint),
      m_table(table), m_key(key)
{
    setObjectName(QStringLiteral("frmModificationHistory"));
    setWindowTitle(QStringLiteral("Modification History"));
    setWindowIcon(i16x16().icon(8));
    setModal(true);

    lblRecord = new QLabel(this);
    lblRecord->setObjectName(QStringLiteral("lblRecord"));
    // Plain text format, so a key that contains markup is shown exactly as typed.
    lblRecord->setTextFormat(Qt::PlainText);
    lblRecord->setText(QStringLiteral("Changes to %1, newest first").arg(key));

    lvHistory = new ReportView(this);
    lvHistory->setObjectName(QStringLiteral("lvHistory"));
    lvHistory->setAccessibleName(QStringLiteral("Modification History"));
    lvHistory->addColumn(QStringLiteral("Date Modified"), 2600);
    lvHistory->addColumn(QStringLiteral("Modified By"), 1500);
    lvHistory->addColumn(QStringLiteral("Field"), 1700);
    lvHistory->addColumn(QStringLiteral("Old Value"), 2400);
    lvHistory->addColumn(QStringLiteral("New Value"), 2400);
    lvHistory->setFullRowSelect(true);
    lvHistory->setMinimumSize(820, 340);

    cmdClose = makeButton(this, QStringLiteral("cmdClose"), QStringLiteral("&Close"));
    cmdClose->setMinimumWidth(90);
    connect(cmdClose, &QPushButton::clicked, this, &QDialog::accept);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdClose);
    auto *root = new QVBoxLayout(this);
    root->setContentsMargins(12, 12, 12, 12);
    root->addWidget(lblRecord);
    root->addWidget(lvHistory, 1);
    root->addLayout(buttons);
}

void frmModificationHistory::load()
{
    reportErrors(ErrorLabels::standard(), windowTitle(), [this] {
        const ResultSet rs = Audit::history(m_table, m_key);
        QVector<QStringList> rows;
        rows.reserve(rs.rowCount());
        for (int r = 0; r < rs.rowCount(); ++r)
            rows << QStringList{rs.text(r, 4), rs.text(r, 3), rs.text(r, 0), rs.text(r, 1), rs.text(r, 2)};
        lvHistory->setRows(std::move(rows), i16x16().icon(8));
        // With no rows, the label no longer promises newest-first changes and says that nothing
        // was recorded.
        if (rs.rowCount() == 0)
            lblRecord->setText(QStringLiteral("No changes to %1 have been recorded.").arg(m_key));
    });
}

void frmModificationHistory::showModal(QWidget *parent, const QString &table, const QString &key)
{
    // Deleted through the guard: the parent may go away while the box is open.
    QPointer<frmModificationHistory> box = new frmModificationHistory(table, key, parent);
    box->load();
    // The box is sized before it is centered, so the centering uses the size of the filled list.
    box->adjustSize();
    CenterForm(box);
    box->exec();
    // If the parent took the box down with it, data() is null, and deleting a null pointer does
    // nothing.
    delete box.data();
}

} // namespace ravlo
