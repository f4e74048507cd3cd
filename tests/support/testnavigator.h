#pragma once

#include "foundation/navigator.h"

namespace ravlo::test {

// Records where the windows asked to go; installs itself for its lifetime.
class TestNavigator : public Navigator {
public:
    TestNavigator() { Navigator::install(this); }
    ~TestNavigator() override { Navigator::install(nullptr); }

    void showDashboard() override { ++dashboardShown; }
    void showBackOffice() override { ++backOfficeShown; }
    QWidget *mainWindow() override { return nullptr; }
    void endProgram() override { ++endProgramCalls; }

    int dashboardShown = 0;
    int backOfficeShown = 0;
    int endProgramCalls = 0;
};

} // namespace ravlo::test
