// The CW keyer with a keyer that takes text (WinKeyer, cwdaemon, the radio's
// keyer) chosen in SAVE/KEYER.CFG: the CW keyboard, the function keys and Esc
// reach it, the marquee shows what it has not keyed yet, its trouble and its
// speed control reach the CW window. The keyer here records what it is told, so
// that the routing is seen on its own; the back ends have tests of their own
// against a WinKeyer simulator, cwdaemon and rigctld.

#include "testsupport/Fstationprogram.h"

#include "station/Fcwkeyer.h"
#include "station/Fkeyerchoice.h"
#include "station/Fmorsedialog.h"
#include "station/Fmorsekb.h"
#include "station/Fstation.h"
#include "station/keyerchoice.h"

#include "app/testing/Fprogram.h"
#include "config/configrecord.h"

#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vellum {
namespace {

/// What the CW keyer told the keyer.
struct KeyerCalls {
    std::vector<std::string> sent;
    int opened = 0, closed = 0, aborted = 0;
    std::vector<int> speeds;
};

class RecordingKeyer : public TextKeyer {
public:
    explicit RecordingKeyer(KeyerCalls &calls) : m_calls(calls) {}
    void Open() override { ++m_calls.opened; }
    void Close() override { ++m_calls.closed; }
    void Send(std::string_view text) override
    {
        m_calls.sent.emplace_back(text);
        m_waiting += text.size();
    }
    void Abort() override
    {
        ++m_calls.aborted;
        m_waiting = 0;
    }
    void SetSpeed(int wpm) override { m_calls.speeds.push_back(wpm); }
    void SetWeight(int) override {}
    bool Idle() const override { return m_waiting == 0; }
    std::string Problem() const override { return {}; }

    void Keyed(std::size_t characters)
    {
        m_waiting -= std::min(characters, m_waiting);
        events().sent(characters);
    }
    void Trouble(const std::string &problem) { events().status(problem); }
    void PotMovedTo(int wpm) { events().speedControl(wpm); }
    void Paddle(const std::string &text) { events().paddleEcho(text); }

private:
    KeyerCalls &m_calls;
    std::size_t m_waiting = 0;
};

class TextKeyerRoutingTest : public test::StationProgramTest {
protected:
    TextKeyerRoutingTest() : StationProgramTest("textkeyer") {}
    void SetUp() override
    {
        config.LASTLOG = "<none>";
        config.Personal_Callsign = "QQ0QQ";
        config.hardware_cwport = 1;
        config.sidetone = false;
        config.immediate = true;
        config.marquee = true;
        config.Speed = config.wpm = 20;
    }
    /// Chooses the keyer in KEYER.CFG and hands the CW keyer a factory of recording keyers.
    void Choose(KeyerKind kind)
    {
        KeyerChoice choice;
        choice.kind = kind;
        choice.winKeyerDevice = "/dev/ttyUSB7";
        SaveKeyerChoice(choice, KeyerChoiceFileName());
        station->Keyer().SetTextKeyerFactory([this](const KeyerChoice &) {
            auto made = std::make_unique<RecordingKeyer>(calls);
            keyer = made.get();
            return made;
        });
    }
    TCwKeyer &cw() { return station->Keyer(); }

    KeyerCalls calls;
    RecordingKeyer *keyer = nullptr;
};

TEST_F(TextKeyerRoutingTest, TheKeyboardFunctionKeysAndEscReachTheChosenKeyer)
{
    openLog("TK.VLL");
    Choose(KeyerKind::WinKeyer);
    ASSERT_NE(keyer, nullptr);
    EXPECT_EQ(calls.opened, 1);
    EXPECT_EQ(calls.speeds, std::vector<int>{20});
    EXPECT_TRUE(cw().UsesTextKeyer());

    qsoAction("CWKeyboard1")->trigger();
    TMorseKb *kb = cw().Keyboard();
    ASSERT_NE(kb, nullptr);
    QTest::keyClicks(kb, "cq");
    EXPECT_EQ(calls.sent, (std::vector<std::string>{"C", "Q"}));
    EXPECT_TRUE(cw().Sender().Buffer().empty()) << "the key line's sender keys nothing";
    EXPECT_EQ(cw().Buffer(), "CQ");
    EXPECT_FALSE(cw().Idle());
    keyer->Keyed(1);
    EXPECT_EQ(cw().Buffer(), "Q") << "only what the keyer reported keyed leaves the marquee";
    QTest::qWait(150);
    EXPECT_EQ(kb->Display()->text(), "Q");

    cw().SendFunctionKey(1);
    ASSERT_EQ(calls.sent.size(), 3u);
    EXPECT_EQ(calls.sent[2].rfind("CQ", 0), 0u) << calls.sent[2];
    cw().Abort();
    EXPECT_EQ(calls.aborted, 1);
    EXPECT_EQ(cw().Buffer(), "");
    EXPECT_TRUE(cw().Idle());

    // Backspace cannot take back what the keyer has: nothing changes.
    QTest::keyClick(kb, Qt::Key_A);
    QTest::keyClick(kb, Qt::Key_Backspace);
    EXPECT_EQ(cw().Buffer(), "A");
}

TEST_F(TextKeyerRoutingTest, TroubleSpeedControlAndPaddleShowInTheCwWindow)
{
    openLog("TK.VLL");
    Choose(KeyerKind::WinKeyer);
    qsoAction("CWKeyboard1")->trigger();
    TMorseKb *kb = cw().Keyboard();
    ASSERT_NE(kb, nullptr);
    auto *status = kb->findChild<QLabel *>("KeyerStatus");
    ASSERT_NE(status, nullptr);
    EXPECT_TRUE(status->isHidden());
    keyer->Trouble("WinKeyer on /dev/ttyUSB7 does not answer");
    EXPECT_FALSE(status->isHidden());
    EXPECT_EQ(status->text(), "WinKeyer on /dev/ttyUSB7 does not answer");
    keyer->Trouble("");
    EXPECT_TRUE(status->isHidden());

    keyer->PotMovedTo(32);
    EXPECT_EQ(main->ConfigRecord().wpm, 32);
    EXPECT_EQ(kb->windowTitle(), "CW Keyboard 32 WPM");
    EXPECT_EQ(calls.speeds, std::vector<int>{20}) << "the keyer's own speed is not sent back to it";
    QTest::keyClick(kb, Qt::Key_Plus);
    EXPECT_EQ(calls.speeds.back(), 34) << "\"+\" reaches the keyer";

    keyer->Paddle("TEST");
    auto *paddle = kb->findChild<QLabel *>("PaddleEcho");
    ASSERT_NE(paddle, nullptr);
    EXPECT_EQ(paddle->text(), "Paddle: TEST");
}

TEST_F(TextKeyerRoutingTest, BackToTheKeyLineClosesTheKeyer)
{
    openLog("TK.VLL");
    Choose(KeyerKind::CwDaemon);
    ASSERT_TRUE(cw().UsesTextKeyer());
    SaveKeyerChoice(KeyerChoice{}, KeyerChoiceFileName());
    cw().ReevaluateInterface();
    EXPECT_FALSE(cw().UsesTextKeyer());
    EXPECT_EQ(calls.closed, 1);
    cw().Queue("E");
    EXPECT_TRUE(calls.sent.empty());
}

TEST_F(TextKeyerRoutingTest, AKeyLineOnTheDaemonsRadioPortOffersTheRadiosKeyer)
{
    for (const Answer answer : {Answer::No, Answer::Yes}) {
        SCOPED_TRACE(answer == Answer::Yes ? "taken" : "declined");
        openLog(answer == Answer::Yes ? "TK2.VLL" : "TK1.VLL");
        main->ConfigRecord().hardware_cwport = 5; // DTR on the radio's port
        main->ConfigRecord().Hardware_RadioType = "Rig Daemon";
        SaveKeyerChoice(KeyerChoice{}, KeyerChoiceFileName());
        notifier.shown.clear();
        notifier.answers = {answer};
        cw().ReevaluateInterface();
        ASSERT_FALSE(notifier.shown.empty());
        EXPECT_NE(notifier.shown.front().text.find("rig daemon, which holds its port"), std::string::npos)
            << notifier.shown.front().text;
        EXPECT_EQ(cw().UsesTextKeyer(), answer == Answer::Yes);
        EXPECT_EQ(LoadKeyerChoice(KeyerChoiceFileName()).kind,
                  answer == Answer::Yes ? KeyerKind::Radio : KeyerKind::KeyLine);
        if (answer == Answer::No) {
            EXPECT_NE(notifier.shown.back().text.find("CW keys nothing"), std::string::npos);
            const std::size_t told = notifier.shown.size();
            cw().ReevaluateInterface();
            EXPECT_EQ(notifier.shown.size(), told) << "asked once a run";
        }
        main->CloseClick();
    }
}

TEST_F(TextKeyerRoutingTest, CwParametersChooseAmongTheFourKeyers)
{
    openLog("TK.VLL");
    Choose(KeyerKind::KeyLine);
    ASSERT_FALSE(cw().UsesTextKeyer());
    TMorseDialog dialog(cw(), main.get());
    auto *box = dialog.findChild<TKeyerChoiceBox *>("KeyerChoice");
    ASSERT_NE(box, nullptr);
    for (const char *name : {"KeyerLine", "KeyerWinKeyer", "KeyerCwDaemon", "KeyerRadio"})
        ASSERT_NE(box->findChild<QRadioButton *>(name), nullptr) << name;
    EXPECT_TRUE(box->findChild<QRadioButton *>("KeyerLine")->isChecked());
    EXPECT_FALSE(box->findChild<QLineEdit *>("CwDaemonHost")->isEnabled());

    // WinKeyer without its device: said, nothing stored.
    box->findChild<QRadioButton *>("KeyerWinKeyer")->click();
    box->findChild<QWidget *>("WinKeyerDevice")->findChild<QLineEdit *>()->clear();
    box->findChild<QPushButton *>("KeyerUse")->click();
    EXPECT_EQ(box->findChild<QLabel *>("KeyerChoiceStatus")->text(), "WinKeyer needs the WinKeyer's device");
    EXPECT_EQ(LoadKeyerChoice(KeyerChoiceFileName()).kind, KeyerKind::KeyLine);

    box->findChild<QRadioButton *>("KeyerCwDaemon")->click();
    EXPECT_TRUE(box->findChild<QLineEdit *>("CwDaemonHost")->isEnabled());
    box->findChild<QLineEdit *>("CwDaemonHost")->setText("127.0.0.1");
    box->findChild<QSpinBox *>("CwDaemonPort")->setValue(6790);
    box->findChild<QPushButton *>("KeyerUse")->click();
    const KeyerChoice stored = LoadKeyerChoice(KeyerChoiceFileName());
    EXPECT_EQ(stored.kind, KeyerKind::CwDaemon);
    EXPECT_EQ(stored.cwDaemonHost, "127.0.0.1");
    EXPECT_EQ(stored.cwDaemonPort, 6790);
    EXPECT_TRUE(cw().UsesTextKeyer()) << "taken at once";

    box->findChild<QRadioButton *>("KeyerLine")->click();
    box->findChild<QPushButton *>("KeyerUse")->click();
    EXPECT_FALSE(cw().UsesTextKeyer());
    EXPECT_EQ(calls.closed, 1);
}

} // namespace
} // namespace vellum
