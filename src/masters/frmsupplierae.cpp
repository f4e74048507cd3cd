/*
 * Builds the supplier entry dialog on a four-column grid, where each row pairs a label and a box
 * on the left with another pair on the right. The city or town is picked from a list of
 * tblcitytown rows: choosing one fills the read-only province and zip code boxes, and a button
 * beside the list opens the zip code master entry. showRecord loads a record into the boxes and
 * keeps the start date's stored text. typedValues reads the boxes back under the same keys,
 * reusing that stored text when the date was not changed.
 */
#include "masters/frmsupplierae.h"

#include "foundation/dates.h"
#include "foundation/formhelpers.h"
#include "foundation/navigator.h"
#include "foundation/nsdatacombo.h"
#include "foundation/sharedresources.h"

#include <QComboBox>
#include <QDateEdit>
#include <QFont>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace ravlo {

frmSupplierAE::frmSupplierAE(QWidget *parent)
    : MasterEntryDialog({"frmSupplierAE", MasterEntryStore::suppliers(), QStringLiteral("Supplier"),
                         QStringLiteral("Please fill up all fields provided below. Add/Update supplier record."),
                         QStringLiteral("Modification &History"), QStringLiteral("New record has been successfully saved!"),
                         ErrorLabels::standard(), QStringLiteral("Error Loading")},
                        parent)
{
    QGridLayout *g = grid();
    addLabel("lblSupplierCD", QStringLiteral("SupplierCD"), 0, 0);
    txtSupplierCD = addLineEdit("txtSupplierCD", 0, 1);
    setCodeBox(txtSupplierCD);
    addLabel("lblStartOn", QStringLiteral("Start On"), 0, 2);
    DTStartOn = new QDateEdit(QDate::currentDate(), this);
    DTStartOn->setObjectName(QStringLiteral("DTStartOn"));
    DTStartOn->setDisplayFormat(QStringLiteral("M/d/yyyy"));
    DTStartOn->setCalendarPopup(true);
    placeBox(DTStartOn, 0, 3);

    addLabel("lblDescription", QStringLiteral("Description"), 1, 0);
    txtDescription = addLineEdit("txtDescription", 1, 1, 3);
    addLabel("lblSearchTerm", QStringLiteral("Search Term"), 2, 0);
    txtSearchTerm = addLineEdit("txtSearchTerm", 2, 1);
    addLabel("lblStatus", QStringLiteral("StatusCD"), 2, 2);
    cboStatus = makeStatusBox(this);
    placeBox(cboStatus, 2, 3);
    addLabel("lblAddress", QStringLiteral("Address"), 3, 0);
    txtAddress = addMultiLine("txtAddress", 3, 1, 3);

    auto *section = new QLabel(QStringLiteral("Supplier Contact Details"), this);
    section->setObjectName(QStringLiteral("lblContactDetails"));
    section->setStyleSheet(QStringLiteral("background: #c0c0c0; color: black; font-weight: bold; padding: 3px;"));
    // The heading spans all four columns of row 4 and splits the form into the supplier part and
    // the contact part.
    g->addWidget(section, 4, 0, 1, 4);

    addLabel("lblContactPerson", QStringLiteral("Contact Person"), 5, 0);
    txtContactPerson = addLineEdit("txtContactPerson", 5, 1);
    addLabel("lblBusinessNo", QStringLiteral("Business Tel."), 5, 2);
    txtBusinessNo = addLineEdit("txtBusinessNo", 5, 3);
    addLabel("lblEmailAddress", QStringLiteral("Email Address"), 6, 0);
    txtEmailAddress = addLineEdit("txtEmailAddress", 6, 1);
    addLabel("lblTeleFaxNo", QStringLiteral("Telefax No."), 6, 2);
    txtTeleFaxNo = addLineEdit("txtTeleFaxNo", 6, 3);
    addLabel("lblMobileNo", QStringLiteral("Mobile No."), 7, 0);
    txtMobileNo = addLineEdit("txtMobileNo", 7, 1);

    QLabel *cityLabel = addLabel("lblCityTown", QStringLiteral("City/Town"), 8, 0);
    txtCityTown = new NSDataCombo(this);
    txtCityTown->setObjectName(QStringLiteral("txtCityTown"));
    // addLabel returns the label so it can be tied to the combo, which is built here by hand
    // rather than by a helper.
    bindLabel(cityLabel, txtCityTown);
    cmdNew = new QPushButton(this);
    cmdNew->setObjectName(QStringLiteral("cmdNew"));
    cmdNew->setIcon(i16x16().icon(2));
    cmdNew->setToolTip(QStringLiteral("New"));
    cmdNew->setAccessibleName(QStringLiteral("New"));
    // Without auto-default, the button does not become the dialog's default when it takes focus,
    // so Enter is not taken as a click on it.
    cmdNew->setAutoDefault(false);
    auto *city = new QHBoxLayout;
    city->setSpacing(4);
    city->addWidget(txtCityTown, 1);
    city->addWidget(cmdNew);
    // The combo stretches and the button keeps its size, both inside the single grid cell at row
    // 8, column 1.
    g->addLayout(city, 8, 1);
    addLabel("lblProvince", QStringLiteral("Province"), 8, 2);
    txtProvince = addLineEdit("txtProvince", 8, 3);
    addLabel("lblZipcode", QStringLiteral("ZipCode"), 9, 2);
    txtZipcode = addLineEdit("txtZipcode", 9, 3);
    // Filled from the chosen city or town only.
    txtProvince->setReadOnly(true);
    txtZipcode->setReadOnly(true);

    addLabel("lblRemarks", QStringLiteral("Remarks"), 10, 0);
    txtRemarks = addMultiLine("txtRemarks", 10, 1, 3);
    g->setColumnMinimumWidth(1, 230);
    g->setColumnMinimumWidth(3, 200);

    const QList<QWidget *> order{txtSupplierCD, txtDescription, txtSearchTerm, DTStartOn, txtAddress, cboStatus,
                                 txtContactPerson, txtBusinessNo, txtEmailAddress, txtTeleFaxNo, txtMobileNo,
                                 txtCityTown, cmdNew, txtProvince, txtZipcode, txtRemarks};
    chainTabOrder(order);
    // Enter uses a copy of the tab order with Save appended, so Enter ends on the Save button
    // while order itself stays unchanged.
    enterMovesFocus(QList<QWidget *>(order) << cmdSave);
    // Blanks are kept as typed in the telefax box, so it alone does not select all on entry.
    for (QLineEdit *box : {txtSupplierCD, txtDescription, txtSearchTerm, txtContactPerson, txtBusinessNo,
                           txtEmailAddress, txtMobileNo, txtProvince, txtZipcode})
        selectAllOnFocus(box);
    selectAllOnFocus(txtCityTown);

    connect(txtCityTown, &NSDataCombo::chosen, this, [this] {
        // Both boxes are read-only, so they change only when a row is chosen or a record is shown.
        txtProvince->setText(txtCityTown->column(QStringLiteral("Province")));
        txtZipcode->setText(txtCityTown->column(QStringLiteral("ZipCode")));
    });
    connect(cmdNew, &QPushButton::clicked, this, [] {
        // Any error from opening the zip code entry is dropped, and the supplier dialog stays as
        // it was.
        ignoreErrors([] { Navigator::get().showMasterEntry(QStringLiteral("Zip Codes"), 0, QString()); });
    });
}

void frmSupplierAE::InitializeNSD()
{
    txtCityTown->clearColumns();
    txtCityTown->addColumn(2801, QStringLiteral("CityTown"));
    txtCityTown->addColumn(1800, QStringLiteral("Zipcode"));
    // Province is read too: choosing a row fills it.
    txtCityTown->setFields(QStringLiteral("CityTown,ZipCode,Province"));
    txtCityTown->setTable(QStringLiteral("tblcitytown"));
    txtCityTown->setOrder(QStringLiteral("ZipCode ASC"));
    txtCityTown->setBoundField(QStringLiteral("ZipCode"));
    txtCityTown->setPrompt(QStringLiteral("Select City/Town "));
    // requery comes last, after the columns, fields, table, order, bound field and prompt have all
    // been set.
    txtCityTown->requery();
}

void frmSupplierAE::initialize()
{
    InitializeNSD();
    // The status box goes back to its first entry each time initialize runs.
    cboStatus->setCurrentIndex(0);
}

void frmSupplierAE::showRecord(const QVariantMap &r)
{
    txtSupplierCD->setText(fieldText(r, "SupplierCD"));
    txtDescription->setText(fieldText(r, "Description"));
    txtAddress->setPlainText(fieldText(r, "Address"));
    txtSearchTerm->setText(fieldText(r, "SearchTerm"));
    // The raw stored text is kept so that typedValues can write it back unchanged.
    m_storedStart = fieldText(r, "DateEncoded");
    // Only a date that parses moves the picker; otherwise it keeps the date it already shows,
    // which is today's date in a fresh dialog.
    if (const QDate stored = parseStoredDate(m_storedStart).date(); stored.isValid())
        DTStartOn->setDate(stored);
    if (!r.value(QStringLiteral("Status")).isNull())
        selectStatus(cboStatus, fieldText(r, "Status"));
    txtContactPerson->setText(fieldText(r, "ContactPerson"));
    txtBusinessNo->setText(fieldText(r, "BusinessNo"));
    txtEmailAddress->setText(fieldText(r, "Email"));
    txtTeleFaxNo->setText(fieldText(r, "TelefaxNo"));
    txtMobileNo->setText(fieldText(r, "MobileNo"));
    txtCityTown->setText(fieldText(r, "CityTown"));
    txtProvince->setText(fieldText(r, "Province"));
    txtZipcode->setText(fieldText(r, "ZipCode"));
    txtRemarks->setPlainText(fieldText(r, "Remarks"));
}

QVariantMap frmSupplierAE::typedValues() const
{
    // An untouched picker keeps the start date as it was stored, in whatever form.
    const QDate stored = parseStoredDate(m_storedStart).date();
    // When State is 1 and the picker still shows the date parsed from the stored text, that text
    // is returned as it is; in every other case the picker's date is formatted anew. So a record
    // whose date was stored in another form keeps the same text unless the user picks a different
    // date.
    const QString start = State == 1 && stored.isValid() && DTStartOn->date() == stored ? m_storedStart
                                                                                       : creationDate(DTStartOn->date());
    return {{QStringLiteral("SupplierCD"), txtSupplierCD->text()},
            {QStringLiteral("Description"), txtDescription->text()},
            {QStringLiteral("ContactPerson"), txtContactPerson->text()},
            {QStringLiteral("BusinessNo"), txtBusinessNo->text()},
            {QStringLiteral("TelefaxNo"), txtTeleFaxNo->text()},
            {QStringLiteral("MobileNo"), txtMobileNo->text()},
            {QStringLiteral("Email"), txtEmailAddress->text()},
            {QStringLiteral("Address"), txtAddress->toPlainText()},
            {QStringLiteral("CityTown"), txtCityTown->text()},
            {QStringLiteral("Province"), txtProvince->text()},
            {QStringLiteral("ZipCode"), txtZipcode->text()},
            {QStringLiteral("DateEncoded"), start},
            {QStringLiteral("Status"), cboStatus->currentText()},
            {QStringLiteral("SearchTerm"), txtSearchTerm->text()},
            {QStringLiteral("Remarks"), txtRemarks->toPlainText()}};
}

// Focus starts on the code box, unlike the user dialog, which starts on the full name.
QWidget *frmSupplierAE::firstBox() const { return txtSupplierCD; }

QList<QWidget *> frmSupplierAE::requiredBoxes() const
{
    // Twelve boxes must be filled; the date picker, the status box and the city combo are not
    // checked. Province and zip code are read-only, so they can only be filled by choosing a city
    // or town, or by showing a record that already has them.
    return {txtSupplierCD, txtDescription, txtSearchTerm, txtAddress, txtContactPerson, txtProvince,
            txtMobileNo, txtZipcode, txtTeleFaxNo, txtRemarks, txtBusinessNo, txtEmailAddress};
}

} // namespace ravlo
