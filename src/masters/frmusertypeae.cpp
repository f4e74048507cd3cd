/*
 * Builds the user-type entry form on the shared entry dialog. The constructor lays out three
 * labelled boxes in the grid. showRecord fills them from the stored record when modifying, and
 * typedValues hands the same three fields back for the insert or update. The user-type table
 * numbers its codes with five digits, so on create load() puts a proposed code such as "UST-00042"
 * in the code box.
 */
#include "masters/frmusertypeae.h"

#include "foundation/formhelpers.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace ravlo {

frmUserTypeAE::frmUserTypeAE(QWidget *parent)
    : MasterEntryDialog({"frmUserTypeAE", MasterEntryStore::userTypes(), QStringLiteral("UserType"),
                         QStringLiteral("Please fill up all fields provided below. Add/Update user type record."),
                         QStringLiteral("Modification &History"),
                         QStringLiteral("New user type has been successfully saved!"), ErrorLabels::spaced(), QString()},
                        parent)
{
    addLabel("lblDesignationCD", QStringLiteral("DesignationCD"), 0, 0);
    txtDesignationCD = addLineEdit("txtDesignationCD", 0, 1);
    // From here load() proposes a code into this box on create and makes it read-only on modify.
    setCodeBox(txtDesignationCD);
    addLabel("lblDescription", QStringLiteral("Description"), 1, 0);
    txtDescription = addLineEdit("txtDescription", 1, 1);
    addLabel("lblRemarks", QStringLiteral("Remarks"), 2, 0);
    txtRemarks = addMultiLine("txtRemarks", 2, 1);
    grid()->setColumnMinimumWidth(1, 320);

    // Tab moves through these three boxes and then through Save, Cancel and History.
    chainTabOrder({txtDesignationCD, txtDescription, txtRemarks});
    selectAllOnFocus(txtDesignationCD);
    selectAllOnFocus(txtDescription);
}

void frmUserTypeAE::showRecord(const QVariantMap &r)
{
    txtDesignationCD->setText(fieldText(r, "DesignationCD"));
    txtDescription->setText(fieldText(r, "Description"));
    txtRemarks->setPlainText(fieldText(r, "Remarks"));
}

QVariantMap frmUserTypeAE::typedValues() const
{
    return {{QStringLiteral("DesignationCD"), txtDesignationCD->text()},
            {QStringLiteral("Description"), txtDescription->text()},
            {QStringLiteral("Remarks"), txtRemarks->toPlainText()}};
}

// Save walks these boxes in this order, so an empty Description is named and focused before an
// empty Remarks or code.
QList<QWidget *> frmUserTypeAE::requiredBoxes() const { return {txtDescription, txtRemarks, txtDesignationCD}; }

// The focus starts past the code box, which already holds a proposed code or is read-only.
QWidget *frmUserTypeAE::firstBox() const { return txtDescription; }

} // namespace ravlo
