#pragma once
// The whole program with a new log open in its QSO window: the fixture of the
// window tests that start from the QSO window (its own, and the companions').

#include "app/testing/Fprogram.h"
#include "qso/Fqso.h"

#include <gtest/gtest.h>

#include <vector>

namespace vellum::test {

class QsoWindowTest : public ProgramTest {
protected:
    using ProgramTest::ProgramTest;
    /// Home in Berlin, dates written yyyy-mm-dd, no log opened at start.
    void SetHomeInBerlin();
    /// Starts the program with these windows and opens a new log "TEST.VLL"; form is its QSO window.
    void StartWithNewLog(const std::vector<WindowRegistration> &registrations);

    TQSOForm *form = nullptr;
};

} // namespace vellum::test
