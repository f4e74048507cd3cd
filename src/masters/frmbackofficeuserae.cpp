/*
 * Builds the back-office user form on a grid, with labels in column 0 and boxes in column 1, and
 * fills the designation list in initialize. showRecord writes a stored record's fields into the
 * boxes, and typedValues reads them back under the same six keys, so a record loaded and saved
 * untouched gives the same map. requiredBoxes names the boxes that must not be blank, and firstBox
 * names the box focus starts in.
 */
#include "masters/frmbackofficeuserae.h"

#include "foundation/formhelpers.h"
#include "foundation/nsdatacombo.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ravlo {

frmBackOfficeUserAE::frmBackOfficeUserAE(QWidget *parent)
    : MasterEntryDialog({"frmBackOfficeUserAE", MasterEntryStore::users(), QStringLiteral("User"),
                         QStringLiteral("Please fill up all fields provided below. Add/Update user record."),
                         QStringLiteral("Modification &History"), QStringLiteral("New user has been successfully saved!"),
                         ErrorLabels::standard(), QStringLiteral("Error Loading")},
                        parent)
{
    QGridLayout *g = grid();
    addLabel("lblUserCD", QStringLiteral("UserCD"), 0, 0);
    txtUserCD = addLineEdit("txtUserCD", 0, 1);
    setCodeBox(txtUserCD);
    addLabel("lblFullname", QStringLiteral("Full Name"), 1, 0);
    txtFullname = addLineEdit("txtFullname", 1, 1);
    addLabel("lblUsername", QStringLiteral("User Name"), 2, 0);
    txtUsername = addLineEdit("txtUsername", 2, 1);
    addLabel("lblDesignation", QStringLiteral("Designation"), 3, 0);
    cboDesignation = new NSDataCombo(this);
    cboDesignation->setObjectName(QStringLiteral("cboDesignation"));
    placeBox(cboDesignation, 3, 1);
    addLabel("lblStatus", QStringLiteral("StatusCD"), 4, 0);
    cboStatus = makeStatusBox(this);
    placeBox(cboStatus, 4, 1);
    addLabel("lblRemarks", QStringLiteral("Remarks"), 5, 0);
    txtRemarks = addMultiLine("txtRemarks", 5, 1);
    g->setColumnMinimumWidth(1, 320);

    // Tab runs top to bottom through the six entry boxes; Enter walks the same boxes and then goes
    // on to the Save button.
    const QList<QWidget *> order{txtUserCD, txtFullname, txtUsername, cboDesignation, cboStatus, txtRemarks};
    chainTabOrder(order);
    enterMovesFocus({txtUserCD, txtFullname, txtUsername, cboDesignation, cboStatus, txtRemarks, cmdSave});
    for (QLineEdit *box : {txtUserCD, txtFullname, txtUsername})
        selectAllOnFocus(box);
    selectAllOnFocus(cboDesignation);
}

void frmBackOfficeUserAE::initialize()
{
    // Columns are cleared before they are added, so running initialize again does not stack a
    // second set of columns.
    cboDesignation->clearColumns();
    cboDesignation->addColumn(2400, QStringLiteral("Description"));
    cboDesignation->addColumn(1500, QStringLiteral("DesignationCD"));
    cboDesignation->setFields(QStringLiteral("Description,DesignationCD"));
    cboDesignation->setTable(QStringLiteral("tbldesignation"));
    cboDesignation->setOrder(QStringLiteral("Description ASC"));
    cboDesignation->setBoundField(QStringLiteral("DesignationCD"));
    cboDesignation->setPrompt(QStringLiteral("Select Designation "));
    // requery comes after the table, fields, order, bound field and prompt have all been set.
    cboDesignation->requery();
    cboStatus->setCurrentIndex(0);
}

void frmBackOfficeUserAE::showRecord(const QVariantMap &r)
{
    txtUserCD->setText(fieldText(r, "UserCD"));
    txtFullname->setText(fieldText(r, "Fullname"));
    txtUsername->setText(fieldText(r, "Username"));
    // The user list shows the user type's name, so that is what is kept.
    cboDesignation->setText(fieldText(r, "Designation"));
    // A null status leaves the status box on its current entry, which initialize sets to the first
    // one.
    if (!r.value(QStringLiteral("Status")).isNull())
        selectStatus(cboStatus, fieldText(r, "Status"));
    txtRemarks->setPlainText(fieldText(r, "Remarks"));
}

QVariantMap frmBackOfficeUserAE::typedValues() const
{
    return {{QStringLiteral("UserCD"), txtUserCD->text()},
            {QStringLiteral("Fullname"), txtFullname->text()},
            {QStringLiteral("Username"), txtUsername->text()},
            {QStringLiteral("Designation"), cboDesignation->text()},
            {QStringLiteral("Status"), cboStatus->currentText()},
            {QStringLiteral("Remarks"), txtRemarks->toPlainText()}};
}

QList<QWidget *> frmBackOfficeUserAE::requiredBoxes() const
{
    // Every box except the status box must be filled, Remarks included.
    return {txtUserCD, txtFullname, txtUsername, cboDesignation, txtRemarks};
}

// Focus starts on the full name rather than on the code box.
QWidget *frmBackOfficeUserAE::firstBox() const { return txtFullname; }

} // namespace ravlo
