#include "Fqslsummary.h"

#include "qslquery.h"

#include "country/countrydata.h"
#include "logstore/Ftext.h"
#include "logstore/daytime.h"
#include "logstore/qsotables.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

namespace vellum {

namespace {

template <class Items, class Name>
QString joined(const Items &items, Name name)
{
    QStringList names;
    for (const auto &item : items)
        names << name(item);
    return names.join(QStringLiteral(", "));
}

} // namespace

QString CreditLines(const QslCredits &credits, const TCountryData &countries)
{
    auto prefix = [&](std::int16_t country) { return ScreenText(countries.CountryPrefix(country)); };
    QStringList lines;
    if (!credits.entities.empty())
        lines << QStringLiteral("New DXCC entities: ") + joined(credits.entities, [&](std::int16_t c) {
                     return prefix(c) + QStringLiteral(" (") + ScreenText(countries.CountryName(c)) + QLatin1Char(')');
                 });
    if (!credits.zones.empty())
        lines << QStringLiteral("New CQ zones: ") + joined(credits.zones, [](int z) { return QString::number(z); });
    if (!credits.states.empty())
        lines << QStringLiteral("New US states: ") +
                     joined(credits.states, [](const std::string &s) { return ScreenText(s); });
    if (!credits.entityBands.empty())
        lines << QStringLiteral("New band slots: ") + joined(credits.entityBands, [&](const auto &slot) {
                     return prefix(slot.first) + QLatin1Char(' ') + QString::fromLatin1(BandInfoOf(slot.second).name);
                 });
    if (!credits.entityModes.empty())
        lines << QStringLiteral("New mode slots: ") + joined(credits.entityModes, [&](const auto &slot) {
                     return prefix(slot.first) + QLatin1Char(' ') +
                            QString::fromLatin1(ModeGroupName(slot.second).data(),
                                                static_cast<int>(ModeGroupName(slot.second).size()));
                 });
    return lines.join(QLatin1Char('\n'));
}

TQslSummaryDialog::TQslSummaryDialog(const QslMergeSummary &summary, const TCountryData &countries,
                                     AddUnmatched addUnmatched, QWidget *parent, TakeEntities takeEntities)
    : QDialog(parent), m_summary(summary), m_countries(countries), m_addUnmatched(std::move(addUnmatched)),
      m_counts(new QLabel(this)), m_credits(new QLabel(this)), m_unmatched(new QTableWidget(0, 5, this)),
      m_add(new QPushButton(QStringLiteral("&Add them as new QSOs"), this)), m_takeEntities(std::move(takeEntities)),
      m_disagreements(new QTableWidget(0, 5, this)),
      m_take(new QPushButton(QStringLiteral("&Take LoTW's entities"), this))
{
    setObjectName(QStringLiteral("QslSummary"));
    setWindowTitle(QString::fromStdString(QslServiceName(summary.service)) + QStringLiteral(" confirmations"));
    m_counts->setObjectName(QStringLiteral("Counts"));
    m_credits->setObjectName(QStringLiteral("Credits"));
    m_credits->setWordWrap(true);
    m_unmatched->setObjectName(QStringLiteral("Unmatched"));
    m_unmatched->setHorizontalHeaderLabels(
        {QStringLiteral("Call"), QStringLiteral("Date"), QStringLiteral("Time"), QStringLiteral("Band"),
         QStringLiteral("Mode")});
    m_unmatched->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_unmatched->verticalHeader()->hide();
    m_add->setObjectName(QStringLiteral("AddUnmatched"));
    m_disagreements->setObjectName(QStringLiteral("EntityDisagreements"));
    m_disagreements->setHorizontalHeaderLabels({QStringLiteral("Call"), QStringLiteral("Date"),
                                                QStringLiteral("Log's entity"), QStringLiteral("LoTW's entity"),
                                                QStringLiteral("Taken")});
    m_disagreements->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_disagreements->verticalHeader()->hide();
    m_take->setObjectName(QStringLiteral("TakeLotwEntities"));
    connect(m_take, &QPushButton::clicked, this, &TQslSummaryDialog::takeClicked);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setObjectName(QStringLiteral("Close"));
    buttons->addButton(m_add, QDialogButtonBox::ActionRole);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(m_add, &QPushButton::clicked, this, &TQslSummaryDialog::addClicked);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_counts);
    layout->addWidget(m_credits);
    layout->addWidget(new QLabel(QStringLiteral("Confirmations without a QSO in the log:"), this));
    layout->addWidget(m_unmatched);
    if (!m_summary.entityDisagreements.empty()) {
        layout->addWidget(new QLabel(QStringLiteral("QSOs LoTW credits to another DXCC entity:"), this));
        layout->addWidget(m_disagreements);
        buttons->addButton(m_take, QDialogButtonBox::ActionRole);
    } else {
        m_disagreements->hide();
        m_take->hide();
    }
    layout->addWidget(buttons);
    showCounts();
    showUnmatched();
    showDisagreements();
    resize(560, 420);
}

void TQslSummaryDialog::showCounts()
{
    const QslMergeSummary &s = m_summary;
    // Every record read is counted once: read = matched + not confirmations +
    // without a QSO (those added among them) + unreadable.
    qlonglong withoutQso = static_cast<qlonglong>(s.unmatched.size()) + s.added;
    QString text = QStringLiteral("Records read: %1\n"
                                  "Matched to a QSO: %2 (newly confirmed: %3, already confirmed: %4, "
                                  "repeats of a QSO another record confirms: %5)\n"
                                  "Not confirmations: %6\n"
                                  "Without a QSO: %7\n"
                                  "Unreadable: %8")
                       .arg(s.read)
                       .arg(s.matched)
                       .arg(s.newlyConfirmed)
                       .arg(s.alreadyConfirmed)
                       .arg(s.repeated)
                       .arg(s.notConfirmed)
                       .arg(withoutQso)
                       .arg(s.unreadable);
    if (s.added > 0)
        text += QStringLiteral("\nAdded as new QSOs: %1 (of those without a QSO)").arg(s.added);
    if (s.entitiesTaken > 0)
        text += QStringLiteral("\nQSOs given LoTW's DXCC entity: %1").arg(s.entitiesTaken);
    if (s.idsKept > 0)
        text += QStringLiteral("\nUnconfirmed QSOs that took QRZ.com's logid: %1").arg(s.idsKept);
    m_counts->setText(text);
    QString credits = CreditLines(s.newCredits, m_countries);
    m_credits->setText(credits.isEmpty() ? QStringLiteral("Nothing new for the awards.") : credits);
}

void TQslSummaryDialog::showUnmatched()
{
    m_unmatched->setRowCount(static_cast<int>(m_summary.unmatched.size()));
    int row = 0;
    for (const QslReportRecord &record : m_summary.unmatched) {
        const QString cells[] = {ScreenText(record.call),
                                 QString::fromStdString(FormatDate(record.date, DateFormat::YearMonthDay, false)),
                                 QString::fromStdString(FormatAdifTime(record.time).substr(0, 4)),
                                 ScreenText(record.bandText), ScreenText(record.modeText)};
        for (int column = 0; column < 5; ++column)
            m_unmatched->setItem(row, column, new QTableWidgetItem(cells[column]));
        ++row;
    }
    m_add->setEnabled(!m_summary.unmatched.empty() && m_addUnmatched);
}

void TQslSummaryDialog::showDisagreements()
{
    auto entity = [this](std::int16_t country, int number) {
        QString prefix = country != 0 ? ScreenText(m_countries.CountryPrefix(country)) : QStringLiteral("-");
        return number > 0 ? prefix + QStringLiteral(" (%1)").arg(number) : prefix;
    };
    m_disagreements->setRowCount(static_cast<int>(m_summary.entityDisagreements.size()));
    bool takeable = false;
    int row = 0;
    for (const EntityDisagreement &d : m_summary.entityDisagreements) {
        const QString cells[] = {ScreenText(d.call),
                                 QString::fromStdString(FormatDate(d.date, DateFormat::YearMonthDay, false)),
                                 entity(d.logCountry, d.logNumber), entity(d.lotwCountry, d.lotwNumber),
                                 d.taken ? QStringLiteral("Yes") : QString()};
        for (int column = 0; column < 5; ++column)
            m_disagreements->setItem(row, column, new QTableWidgetItem(cells[column]));
        takeable = takeable || (!d.taken && d.lotwCountry != 0);
        ++row;
    }
    m_take->setEnabled(takeable && m_takeEntities);
}

void TQslSummaryDialog::takeClicked()
{
    if (!m_takeEntities)
        return;
    m_summary.entitiesTaken += m_takeEntities(m_summary.entityDisagreements);
    showCounts();
    showDisagreements();
}

void TQslSummaryDialog::addClicked()
{
    if (!m_addUnmatched || m_summary.unmatched.empty())
        return;
    QslMergeSummary added = m_addUnmatched(m_summary.unmatched);
    m_summary.added += added.added;
    m_summary.unmatched = added.unmatched;
    m_summary.newCredits.Add(added.newCredits);
    showCounts();
    showUnmatched();
}

} // namespace vellum
