#pragma once
// The CW keyer of the run: the sender thread with its key line and sidetone,
// the settings it reads, the function-key macros of the CW keyboard, and the
// "CW Keyboard" window. Made once by the station parts at start.
//
// For the radio (same folder): while it polls, it asks Activity().Idle() and
// defers its poll while the keyer sends. When it opens the radio's serial port
// it calls ReleaseComPort() first (the keyer may hold that device for DTR/RTS
// keying), then UseRadioLines(its lines); before it closes the port,
// UseRadioLines(nullptr). The keyer then keys through the radio's own port.

#include "keyerchoice.h"
#include "keyerservice.h"
#include "keyline.h"
#include "macroexpand.h"
#include "morsesender.h"
#include "textkeyer.h"

#include "Fmorsekb.h"

#include "config/configfile.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace vellum {

class TSidetone;
class WindowHost;

class TCwKeyer : public QObject, public KeyerService {
    Q_OBJECT
public:
    explicit TCwKeyer(WindowHost &host);
    ~TCwKeyer() override;

    WindowHost &Host() const { return m_host; }
    TMorseSender &Sender() { return *m_sender; }
    /// The idle test for the radio poll and the spot list.
    const CwActivity &Activity() const { return *m_sender; }
    TSidetone &SidetoneOutput() { return *m_sidetone; }

    // --- KeyerService ---
    bool Idle() const override;
    void ManualKey(bool down) override { m_sender->ManualKey(down); }
    void QueueText(std::string_view text) override { Queue(text); }

    /// Makes the keyer of a choice that takes text (WinKeyer, cwdaemon, the radio's
    /// keyer); set by the station parts. Without one only the key line keys.
    using TextKeyerFactory = std::function<std::unique_ptr<TextKeyer>(const KeyerChoice &)>;
    void SetTextKeyerFactory(TextKeyerFactory factory);

    // Keying, whichever keyer keys: the key line's sender, or the text keyer chosen
    // in SAVE/KEYER.CFG.
    void Queue(std::string_view text);
    /// Stops sending at once; what waits is dropped.
    void Abort();
    /// Backspace: the last character waiting goes. A text keyer has the text already:
    /// nothing goes there.
    void DeleteLast();
    /// What still waits to be keyed (a text keyer: what it has not reported keyed yet).
    std::string Buffer() const;
    /// A text keyer keys (rather than the key line).
    bool UsesTextKeyer() const { return m_textKeyer != nullptr; }
    /// The text keyer's problem ("" when it works or none is in use).
    const QString &TextKeyerProblem() const { return m_textKeyerProblem; }

    /// The keyer settings of the configuration changed: the thread reads them from now on.
    void PublishSettings();
    /// Opens the key line the setup chooses (after the setup is saved, the radio started
    /// or stopped); a line that cannot be opened is reported and the keyer keys nothing.
    void ReevaluateInterface();
    /// The radio's open port keys from now on (null: the radio is closing its port).
    void UseRadioLines(std::shared_ptr<ModemLines> lines);
    /// Lets go of the radio's COM device this keyer opened for its lines.
    void ReleaseComPort();
    /// "+" and "-": both speeds up or down by 2 (up while both are at most 58, down while both are at least 7).
    void ChangeSpeed(int step);
    /// The words per minute "PARIS " takes with the settings in force.
    int DisplayedWpm() const;

    /// The macro environment of the moment: the QSO window's fields, the own call, the clock.
    MacroEnvironment Environment() const;
    /// Function key 1..16 of the CW keys: expanded, upper-cased, a blank added, queued;
    /// "%l" enters the QSO of a QSO window in real-time mode afterwards.
    void SendFunctionKey(int key);
    /// Adds the QSO being entered when the QSO window is in real-time mode.
    void EnterQso();

    TMorseKb *OpenKeyboard();
    TMorseKb *Keyboard() const;
    /// "Settings": stops sending and opens "CW Parameters".
    void OpenSettings(QWidget *parent);

signals:
    /// The text keyer's state changed: its problem, "" when it works.
    void TextKeyerStatus(const QString &problem);
    /// Characters the operator keyed with the paddle (WinKeyer's paddle echo).
    void PaddleEcho(const QString &text);

private:
    /// Uses the chosen text keyer (made when the choice changed); false for the key line.
    bool useTextKeyer();
    void dropTextKeyer();
    /// The key line is a line of the radio's port while the daemon holds that port: the
    /// radio's keyer is offered (and, taken, used; declined, nothing keys). True when it
    /// took care of the keying (no key line is to be opened).
    bool offerRadioKeyer(const KeyerSettings &settings);
    void textKeyerSent(std::size_t characters);
    void followKeyerSpeed(int wpm);

    WindowHost &m_host;
    KeyPort m_port;
    std::unique_ptr<TSidetone> m_sidetone;
    std::unique_ptr<TMorseSender> m_sender;
    std::shared_ptr<ModemLines> m_radioLines;
    QPointer<TMorseKb> m_keyboard;
    TextKeyerFactory m_textKeyerFactory;
    KeyerChoice m_textKeyerChoice;
    std::unique_ptr<TextKeyer> m_textKeyer;
    std::string m_textPending; ///< handed to the text keyer, not yet reported keyed
    QString m_textKeyerProblem;
    int m_textKeyerSpeed = 0;          ///< the speed last given to the text keyer
    bool m_radioKeyerDeclined = false; ///< the offer of the radio's keyer is made once a run
};

} // namespace vellum
