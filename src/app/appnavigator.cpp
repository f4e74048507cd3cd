#include "app/appnavigator.h"

#include "foundation/forms.h"

#include <QApplication>
#include <QCloseEvent>
#include <QLabel>
#include <QVBoxLayout>

namespace ravlo {

namespace {
// Stands in for the wallet dashboard; closing it ends the program.
class DashboardPlaceholder : public QWidget {
public:
    DashboardPlaceholder()
    {
        setObjectName(QStringLiteral("frm_ravlo_transactions"));
        setWindowTitle(QStringLiteral("Dashboard"));
        setAttribute(Qt::WA_DeleteOnClose);
        auto *l = new QVBoxLayout(this);
        l->addWidget(new QLabel(QStringLiteral("Dashboard"), this));
        resize(480, 240);
    }

protected:
    void closeEvent(QCloseEvent *e) override
    {
        e->accept();
        Navigator::get().endProgram();
    }
};
} // namespace

void AppNavigator::showDashboard()
{
    auto *w = Forms::get<DashboardPlaceholder>();
    w->show();
    w->raise();
    w->activateWindow();
}

void AppNavigator::showBackOffice() {}

QWidget *AppNavigator::mainWindow() { return nullptr; }

void AppNavigator::endProgram()
{
    QCoreApplication::exit(0);
}

} // namespace ravlo
