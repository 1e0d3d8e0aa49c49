// The logbook window in the whole program, offscreen: the list over the log and
// the QSO window, following changes, the way into the QSO window, CSV, printing
// to a PDF and the preview, the dialogs.

#include "logbook/Flogbook.h"
#include "logbook/Freportdialogs.h"
#include "logbook/Flogbookgrid.h"

#include "app/testing/Fprogram.h"
#include "host/Fwindowhost.h"
#include "config/configrecord.h"
#include "logstore/paths.h"
#include "logstore/Ftext.h"
#include "logstore/daytime.h"
#include "logstore/extrafile.h"
#include "logstore/qsodata.h"
#include "print/Fprintdialog.h"
#include "print/Freportsetup.h"
#include "qso/Fqso.h"
#include "qso/qsoentry.h"
#include "testsupport/qsobuilder.h"
#include "testsupport/Fwindowtest.h"
#include "testsupport/command.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QListWidget>
#include <QPixmap>
#include <QPrintPreviewDialog>
#include <QRadioButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QLineEdit>
#include <QSpinBox>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <utility>

namespace vellum {
namespace {

std::string fileText(const std::string &file)
{
    std::vector<std::uint8_t> bytes = test::ReadFile(file);
    return std::string(bytes.begin(), bytes.end());
}

using test::WaitFor;

class LogbookTest : public test::ProgramTest {
protected:
    LogbookTest() : ProgramTest(VELLUM_DEFAULT_DATA_DIR, "logbook-window") {}
    void SetUp() override
    {
        config.LASTLOG = "<none>";
        config.Personal_Callsign = "QQ1XYZ";
        config.Personal_DateFormat = 3;
        program.Start({RegisterQsoWindows, RegisterLogbookWindows});
        chooser.file = QString::fromStdString(program.SaveFile("TEST.VLL"));
        main->NewClick();
        ASSERT_NE(main->QsoWindow(), nullptr);
        const char *calls[] = {"QQ5E", "XX1A", "QQ3C", "K1B", "QQ2DX"};
        for (int i = 0; i < 5; ++i) {
            const TQsoRec *qso = test::QsoBuilder(calls[i])
                                     .date(2024, 3, 1 + i)
                                     .time(12, i)
                                     .band(5)
                                     .mode(4)
                                     .reports(579, 599)
                                     .addTo(log());
            test::ChangeQso(log(), qso, [i](TQsoRec &q) { q.QsoNote.set(i == 1 ? "Bob, \"ex XX9Z\"" : ""); });
        }
        entry().RefreshFromLog();
        QAction *item = main->QsoWindow()->findChild<QAction *>(QStringLiteral("Logbook1"));
        ASSERT_NE(item, nullptr) << "the QSO window's Window menu has Logbook";
        item->trigger();
        logbook = dynamic_cast<TLogbook *>(main->Host().Companion(CompanionId::Logbook));
        ASSERT_NE(logbook, nullptr);
        logbook->show();
    }
    void TearDown() override { SetPrintSetupAsker(nullptr); }

    TQsoData &log() { return *main->Log(); }
    QsoEntry &entry() { return *main->Host().Entry(); }
    void chooseRow(int row) { logbook->Table()->setCurrentIndex(logbook->Table()->model()->index(row, 0)); }
    QString cellText(int row, int column) const
    {
        return logbook->Table()->model()->index(row, column).data().toString();
    }
    int columnNamed(const char *name) const
    {
        const QAbstractItemModel &model = *logbook->Table()->model();
        for (int column = 0; column < model.columnCount(); ++column)
            if (model.headerData(column, Qt::Horizontal).toString() == QLatin1String(name))
                return column;
        ADD_FAILURE() << name << " is a column of the layout";
        return 0;
    }

    TLogbook *logbook = nullptr;
};

TEST_F(LogbookTest, ShowsTheLogInTheStartingReportAndFollowsTheQsoWindow)
{
    EXPECT_EQ(logbook->windowTitle(), "Report: LogBook sorted by Date");
    ASSERT_EQ(logbook->Table()->model()->rowCount(), 5);
    EXPECT_EQ(logbook->Table()->model()->headerData(3, Qt::Horizontal).toString(), "Callsign");
    EXPECT_EQ(cellText(0, 3), "QQ5E");
    EXPECT_EQ(cellText(1, 1), "24-03-02");
    EXPECT_EQ(cellText(4, 0), "5") << "Number counts the rows";
    entry().ShowQso(log().Get(2));
    main->AppIdle();
    EXPECT_EQ(logbook->Table()->currentIndex().row(), 2) << "the QSO window's QSO is the current row";
    test::SaveScreenshot(logbook, "logbook-window.png");
}

TEST_F(LogbookTest, ChangesOfTheLogAreShownAndFreedRecordsNeverTouched)
{
    entry().ShowQso(log().Get(4));
    entry().DeleteQso();
    EXPECT_EQ(logbook->Table()->model()->rowCount(), 4) << "the deleted QSO's row went at once";
    logbook->Table()->viewport()->repaint();
    main->AppIdle();
    EXPECT_EQ(logbook->Table()->model()->rowCount(), 4);
    test::QsoBuilder("DL9NEW").date(2024, 4, 1).time(8, 0).band(3).mode(4).addTo(log());
    main->AppIdle();
    ASSERT_EQ(logbook->Table()->model()->rowCount(), 5);
    EXPECT_EQ(cellText(4, 3), "DL9NEW");
    // A change of many QSOs at once: the rows are let go of at once (the records
    // may be gone) and the list is made again at the idle refresh.
    log().ChangeQsos([](TQsoRec &qso) { return qso.Band = 7, true; });
    EXPECT_EQ(logbook->Table()->model()->rowCount(), 0);
    logbook->Table()->viewport()->repaint();
    main->AppIdle();
    EXPECT_EQ(logbook->Table()->model()->rowCount(), 5);
}

TEST_F(LogbookTest, TheQsoWindowsSearchDecidesTheRowsAndTheirChanges)
{
    ASSERT_TRUE(entry().SearchFor([](QsoEntry &e) { e.Edit(QsoField::Call, "XX1A"); }));
    main->AppIdle();
    ASSERT_EQ(logbook->Table()->model()->rowCount(), 1) << "only the QSO the search finds";
    EXPECT_EQ(cellText(0, 3), "XX1A");
    test::QsoBuilder("XX1A").date(2024, 6, 1).time(9, 0).band(3).mode(4).addTo(log());
    test::QsoBuilder("K9ZZ").date(2024, 6, 2).time(9, 0).band(3).mode(4).addTo(log());
    ASSERT_EQ(logbook->Table()->model()->rowCount(), 2) << "a QSO the search does not find is not listed";
    EXPECT_EQ(cellText(1, 3), "XX1A");
    entry().EscapePressed();
    ASSERT_NE(entry().Mode(), QsoWindowMode::Filtered);
    main->AppIdle();
    EXPECT_EQ(logbook->Table()->model()->rowCount(), 7) << "every QSO once the search ended";
}

/// The model's signals while the log changes under an open logbook window.
struct ModelSignals {
    explicit ModelSignals(const QAbstractItemModel *model)
        : reset(model, &QAbstractItemModel::modelReset), inserted(model, &QAbstractItemModel::rowsInserted),
          removed(model, &QAbstractItemModel::rowsRemoved), changed(model, &QAbstractItemModel::dataChanged)
    {
    }
    void clear()
    {
        for (QSignalSpy *spy : {&reset, &inserted, &removed, &changed})
            spy->clear();
    }
    /// The first and last row of the only signal of spy; {-1, -1} unless exactly one came.
    static std::pair<int, int> onlyRows(const QSignalSpy &spy)
    {
        if (spy.count() != 1)
            return {-1, -1};
        const QList<QVariant> &arguments = spy.first();
        if (arguments.at(0).canConvert<QModelIndex>() && arguments.at(0).value<QModelIndex>().isValid())
            return {arguments.at(0).value<QModelIndex>().row(), arguments.at(1).value<QModelIndex>().row()};
        return {arguments.at(1).toInt(), arguments.at(2).toInt()};
    }
    QSignalSpy reset, inserted, removed, changed;
};

class LogbookInPlaceTest : public LogbookTest {
protected:
    void SetUp() override
    {
        LogbookTest::SetUp();
        if (HasFatalFailure())
            return;
        for (int i = 0; i < 300; ++i)
            test::QsoBuilder("QQ" + std::to_string(i) + "AB").date(2024, 5, 1 + i / 24).time(i % 24, 10).band(5).mode(2).addTo(log());
        logbook->resize(700, 300);
        main->AppIdle();
        ASSERT_EQ(table().model()->rowCount(), 305);
        // The QSO window's QSO is the logbook's current row; the list is scrolled away from its top.
        watched = log().Get(200);
        entry().ShowQso(watched);
        main->AppIdle();
        ASSERT_EQ(logbook->CurrentQso(), watched);
        table().verticalScrollBar()->setValue(150);
        scrolledTo = table().verticalScrollBar()->value();
        ASSERT_GT(scrolledTo, 0);
    }
    LogbookGrid &table() { return *logbook->Table(); }
    int rowOfCall(const QString &call)
    {
        for (int row = 0; row < table().model()->rowCount(); ++row)
            if (cellText(row, 3) == call)
                return row;
        return -1;
    }
    /// Whether the row lies in the part of the list the grid shows.
    bool rowIsShown(int row)
    {
        QRect place = table().visualRect(table().model()->index(row, 0));
        return place.isValid() && table().viewport()->rect().contains(place);
    }
    /// The window after the idle refresh: still the same current QSO, scroll position and rows.
    void expectPlaceKept()
    {
        main->AppIdle();
        EXPECT_EQ(logbook->CurrentQso(), watched) << "the current QSO stays current";
        EXPECT_EQ(table().verticalScrollBar()->value(), scrolledTo) << "the list is not scrolled";
        EXPECT_EQ(table().model()->rowCount(), log().Count());
    }

    const TQsoRec *watched = nullptr;
    int scrolledTo = 0;
};

TEST_F(LogbookInPlaceTest, AnAddedQsoIsInsertedAtItsPlaceAndBecomesTheCurrentRow)
{
    ModelSignals spies(table().model());
    const TQsoRec *early = test::QsoBuilder("QQ1EARLY").date(2020, 1, 1).time(0, 1).band(5).mode(4).addTo(log());
    EXPECT_EQ(ModelSignals::onlyRows(spies.inserted), std::make_pair(0, 0));
    EXPECT_EQ(cellText(0, 3), "QQ1EARLY");
    EXPECT_EQ(cellText(1, 3), "QQ5E") << "the rows below moved down by one";
    EXPECT_EQ(logbook->CurrentQso(), early);
    EXPECT_TRUE(rowIsShown(0)) << "scrolled to the top";
    const TQsoRec *late = test::QsoBuilder("QQ1LATE").date(2025, 1, 1).time(0, 1).band(5).mode(4).addTo(log());
    EXPECT_EQ(spies.inserted.count(), 2);
    const int lastRow = table().model()->rowCount() - 1;
    EXPECT_EQ(cellText(lastRow, 3), "QQ1LATE");
    EXPECT_EQ(logbook->CurrentQso(), late);
    EXPECT_TRUE(rowIsShown(lastRow)) << "scrolled to the end";
    main->AppIdle();
    EXPECT_EQ(logbook->CurrentQso(), late) << "the idle that follows keeps it";
    EXPECT_EQ(table().model()->rowCount(), log().Count());
    EXPECT_EQ(spies.reset.count(), 0) << "no rebuild, not even at the idle refresh";
    EXPECT_EQ(spies.removed.count(), 0);
}

TEST_F(LogbookInPlaceTest, AQsoAddedInTheQsoWindowIsTheCurrentRowScrolledTo)
{
    auto *window = main->QsoWindow();
    auto *call = window->findChild<QLineEdit *>(QStringLiteral("FQso_Call"));
    ASSERT_NE(call, nullptr);
    entry().AddRealTime();
    main->AppIdle();
    QTest::keyClicks(call, "DL9NEW");
    QTest::keyClick(call, Qt::Key_Return);
    ASSERT_EQ(log().Count(), 306) << lastMessage();
    main->AppIdle();
    const TQsoRec *current = logbook->CurrentQso();
    ASSERT_NE(current, nullptr);
    EXPECT_EQ(current->Call.str(), "DL9NEW");
    const int row = table().currentIndex().row();
    EXPECT_EQ(row, table().model()->rowCount() - 1) << "today's QSO is the last of the date order";
    EXPECT_TRUE(rowIsShown(row)) << "the list is scrolled to it";
    EXPECT_TRUE(table().selectionModel()->isRowSelected(row, QModelIndex()));

    // The next one, typed with an earlier date off-line, lands at its place and is shown there.
    QTest::keyClick(call, Qt::Key_Escape);
    entry().AddOffline();
    QTest::keyClicks(call, "DL9OLD");
    auto *date = window->findChild<QLineEdit *>(QStringLiteral("FQso_Date"));
    date->selectAll();
    QTest::keyClicks(date, "2024-05-03");
    auto *time = window->findChild<QLineEdit *>(QStringLiteral("FQso_Time"));
    time->selectAll();
    QTest::keyClicks(time, "00:30");
    QTest::keyClick(call, Qt::Key_Return);
    ASSERT_EQ(log().Count(), 307) << lastMessage();
    main->AppIdle();
    ASSERT_NE(logbook->CurrentQso(), nullptr);
    EXPECT_EQ(logbook->CurrentQso()->Call.str(), "DL9OLD");
    EXPECT_TRUE(rowIsShown(table().currentIndex().row()));
}

TEST_F(LogbookInPlaceTest, AChangedQsoUpdatesExactlyItsRowOrMovesToItsNewPlace)
{
    const TQsoRec *changed = log().Get(100);
    const int row = rowOfCall(ScreenText(changed->Call.view()));
    ASSERT_GE(row, 0);
    ModelSignals spies(table().model());
    TQsoRec edited = *changed;
    edited.QsoNote.set("new note");
    const TQsoRec *stored = log().ReplaceQso(edited, changed);
    EXPECT_EQ(ModelSignals::onlyRows(spies.changed), std::make_pair(row, row)) << "only the changed row";
    EXPECT_EQ(spies.inserted.count() + spies.removed.count() + spies.reset.count(), 0);
    EXPECT_EQ(cellText(row, columnNamed("QSO Notes")), "new note");

    // Moved above the current QSO: the rows between shift down by one, the row count stays.
    spies.clear();
    const int currentRow = table().currentIndex().row();
    ASSERT_GT(currentRow, row);
    edited = *stored;
    edited.Date = *DayNumber(2024, 5, 31); // sorts after the current QSO now
    const TQsoRec *moved = log().ReplaceQso(edited, stored);
    EXPECT_EQ(logbook->CurrentQso(), watched) << "the current row followed its QSO";
    EXPECT_EQ(table().currentIndex().row(), currentRow - 1);
    const int movedTo = static_cast<int>(logbook->List().RowOf(moved));
    EXPECT_GT(movedTo, currentRow);
    EXPECT_EQ(ModelSignals::onlyRows(spies.changed), std::make_pair(row, movedTo)) << "the rows between";
    EXPECT_EQ(cellText(movedTo, columnNamed("Date")), "24-05-31");
    EXPECT_EQ(spies.inserted.count() + spies.removed.count(), 0);
    expectPlaceKept();
    EXPECT_EQ(spies.reset.count(), 0);

    // The current QSO itself moved: it stays current at its new row.
    spies.clear();
    edited = *watched;
    edited.Date = *DayNumber(2019, 6, 1); // sorts first now
    watched = log().ReplaceQso(edited, watched);
    entry().ShowQso(watched);
    EXPECT_EQ(table().currentIndex().row(), 0);
    EXPECT_EQ(cellText(0, columnNamed("Date")), "19-06-01");
    EXPECT_EQ(table().verticalScrollBar()->value(), scrolledTo);
    EXPECT_EQ(spies.inserted.count() + spies.removed.count() + spies.reset.count(), 0);
}

TEST_F(LogbookInPlaceTest, ADeletedQsoLeavesOnlyItsRow)
{
    const TQsoRec *doomed = log().Get(10);
    const QString call = ScreenText(doomed->Call.view());
    const int row = rowOfCall(call);
    ASSERT_GE(row, 0);
    ModelSignals spies(table().model());
    log().DeleteQso(doomed);
    EXPECT_EQ(ModelSignals::onlyRows(spies.removed), std::make_pair(row, row));
    EXPECT_EQ(rowOfCall(call), -1);
    expectPlaceKept();
    EXPECT_EQ(spies.reset.count() + spies.inserted.count() + spies.changed.count(), 0);
}

TEST_F(LogbookInPlaceTest, TheGridIsWalkedByKeysAndMouseAndShowsTheRowsItIsScrolledTo)
{
    logbook->show();
    table().setFocus();
    const auto shownRows = [&] { return table().viewport()->height() / table().rowHeight(); };
    const auto currentIsShown = [&] {
        const int row = table().currentIndex().row();
        return row >= table().firstShownRow() && row < table().firstShownRow() + shownRows();
    };
    ASSERT_GT(shownRows(), 3);
    const int start = table().currentIndex().row();
    QTest::keyClick(&table(), Qt::Key_Down);
    EXPECT_EQ(table().currentIndex().row(), start + 1);
    QTest::keyClick(&table(), Qt::Key_PageDown);
    EXPECT_EQ(table().currentIndex().row(), start + 1 + shownRows());
    EXPECT_TRUE(currentIsShown()) << "a page down scrolls the current row into view";
    QTest::keyClick(&table(), Qt::Key_End);
    EXPECT_EQ(table().currentIndex().row(), table().model()->rowCount() - 1);
    EXPECT_TRUE(currentIsShown());
    EXPECT_EQ(table().verticalScrollBar()->maximum(), table().model()->rowCount() - shownRows())
        << "the last row ends the list at the bottom of the window";
    QTest::keyClick(&table(), Qt::Key_Home);
    EXPECT_EQ(table().currentIndex().row(), 0);
    EXPECT_EQ(table().firstShownRow(), 0);

    // A click chooses the row under the mouse, whichever column is hit.
    const QModelIndex third = table().model()->index(2, 3);
    const QRect cell = table().visualRect(third);
    ASSERT_TRUE(table().viewport()->rect().contains(cell.center()));
    EXPECT_EQ(table().indexAt(cell.center()), third);
    QTest::mouseClick(table().viewport(), Qt::LeftButton, {}, cell.center());
    EXPECT_EQ(table().currentIndex().row(), 2);
    EXPECT_TRUE(table().selectionModel()->isRowSelected(2, {}));
    EXPECT_EQ(table().selectionModel()->selectedRows().size(), 1);

    // What is painted is the rows scrolled to: the grid's picture changes with the scroll.
    const QImage top = table().viewport()->grab().toImage();
    table().verticalScrollBar()->setValue(100);
    const QImage further = table().viewport()->grab().toImage();
    EXPECT_NE(top, further);
    EXPECT_EQ(table().indexAt(QPoint(1, 1)).row(), 100) << "the first row shown is the scroll bar's";
    EXPECT_FALSE(table().indexAt(QPoint(1, table().rowHeight() * (table().model()->rowCount() + 1))).isValid());
}

TEST_F(LogbookInPlaceTest, ACallNoteChangeKeepsTheRows)
{
    ModelSignals spies(table().model());
    log().SetNote("QQ5E", "met in Dayton");
    expectPlaceKept();
    EXPECT_EQ(spies.reset.count() + spies.inserted.count() + spies.removed.count(), 0);
}

TEST_F(LogbookInPlaceTest, RowsFollowChangesInEveryOrderOfTheLayouts)
{
    int round = 0;
    for (SortKey sort : {SortKey::Call, SortKey::Band, SortKey::Prefix, SortKey::County, SortKey::SeqPrtNr}) {
        logbook->UseReport(logbook->CurrentReport(), sort);
        ++round;
        TQsoRec edited = *log().Get(50);
        edited.Call = "QQ0MOVED" + std::to_string(round);
        edited.Band = 9;
        const TQsoRec *stored = log().ReplaceQso(edited, log().Get(50));
        test::QsoBuilder("QQ0ADDED").date(2024, 6, 1).time(1, round).band(3).mode(4).addTo(log());
        log().DeleteQso(log().Get(7));
        // The list in place is the list made anew from the log.
        LogbookList fresh;
        fresh.Build(log(), sort);
        EXPECT_EQ(logbook->List().Items(), fresh.Items()) << SortOrderTable[static_cast<std::size_t>(sort)].name;
        EXPECT_GE(logbook->List().RowOf(stored), 0);
    }
}

TEST_F(LogbookTest, ColumnsHoldTheWidestDatesTimesAndNumbersOfEachDateFormat)
{
    test::QsoBuilder("QQ0WIDE").date(2028, 12, 28).time(23, 58).band(5).mode(4).addTo(log());
    for (int format : {1, 2, 3}) {
        delete logbook;
        config.Personal_DateFormat = static_cast<std::uint8_t>(format);
        main->QsoWindow()->findChild<QAction *>(QStringLiteral("Logbook1"))->trigger();
        logbook = dynamic_cast<TLogbook *>(main->Host().Companion(CompanionId::Logbook));
        ASSERT_NE(logbook, nullptr);
        logbook->show();
        const LogbookGrid &table = *logbook->Table();
        const QFontMetrics metrics = table.fontMetrics();
        // The item view draws a cell's text inside these margins and elides what is wider.
        const int margins = 2 * (table.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &table) + 1);
        const int date = columnNamed("Date"), time = columnNamed("Time"), number = columnNamed("Number");
        const int last = table.model()->rowCount() - 1;
        ASSERT_EQ(cellText(last, 3), "QQ0WIDE");
        const QString widestDate = cellText(last, date);
        EXPECT_EQ(widestDate.size(), 8) << widestDate.toStdString();
        for (const QString &text : {widestDate, QStringLiteral("28/08/88"), QStringLiteral("08-08-08")})
            EXPECT_GE(table.columnWidth(date), metrics.horizontalAdvance(text) + margins) << format;
        for (const QString &text : {cellText(last, time), QStringLiteral("08:08"), QStringLiteral("??:??")})
            EXPECT_GE(table.columnWidth(time), metrics.horizontalAdvance(text) + margins);
        for (const QString &text : {QStringLiteral("1000000"), QStringLiteral("8888888"), QStringLiteral("99999999")})
            EXPECT_GE(table.columnWidth(number), metrics.horizontalAdvance(text) + margins) << "numbers above 999,999";
        QStyleOptionViewItem option;
        option.initFrom(table.viewport());
        option.font = table.font();
        for (int column : {date, time, number})
            for (int row = 0; row <= last; ++row)
                EXPECT_GE(table.columnWidth(column),
                          table.itemDelegate()->sizeHint(option, table.model()->index(row, column)).width())
                    << "the delegate's room for row " << row << " of column " << column;
    }
    test::SaveScreenshot(logbook, "logbook-columns.png");
}

TEST_F(LogbookTest, GotoQsoMovesTheQsoWindow)
{
    chooseRow(3);
    logbook->GotoQso();
    ASSERT_NE(entry().ShownQso(), nullptr);
    EXPECT_EQ(entry().ShownQso()->Call, "K1B");
    chooseRow(1);
    QTest::keyClick(logbook->Table(), Qt::Key_Return);
    EXPECT_EQ(entry().ShownQso()->Call, "XX1A");
}

TEST_F(LogbookTest, SelectReportChangesColumnsAndSort)
{
    logbook->UseReport(1, SortKey::Call);
    EXPECT_EQ(logbook->windowTitle(), "Report: QSL Status sorted by Callsign");
    EXPECT_EQ(cellText(0, 0), "K1B");
    EXPECT_EQ(config.F_CurrentReport, "QSL Status");
    logbook->UseReport(1, SortKey::Date);
    EXPECT_EQ(cellText(0, 0), "QQ5E");
}

TEST_F(LogbookTest, WriteToFileQuotesNotesWithCommasAndQuotes)
{
    const std::string file = dir.file("export/logbook.csv");
    ASSERT_TRUE(logbook->WriteCsv(QString::fromStdString(file)));
    std::string text = fileText(file);
    EXPECT_EQ(text.substr(0, text.find("\r\n")), "Number,Date,Time,Callsign,Band,Mode,rstS,rstR,Country,QSO Notes");
    EXPECT_NE(text.find("\r\n2,24-03-02,12:01,XX1A,20m,CW,599,579,,\"Bob, \"\"ex XX9Z\"\"\"\r\n3,24-03-03,12:02,QQ3C,"),
              std::string::npos)
        << text;
}

TEST_F(LogbookTest, WriteToFileNeverWritesOverTheOpenLog)
{
    log().SetModified();
    log().WriteLog(true);
    const std::string logFile = log().LogFileName();
    const std::vector<std::uint8_t> saved = test::ReadFile(logFile);
    ASSERT_FALSE(saved.empty());
    for (const std::string &file : {logFile, ExtraFileName(logFile), dir.file("SAVE/./TEST.VLL")}) {
        SCOPED_TRACE(file);
        EXPECT_FALSE(logbook->WriteCsv(QString::fromStdString(file)));
        EXPECT_NE(lastMessage().find("the open log"), std::string::npos) << lastMessage();
        EXPECT_EQ(test::ReadFile(logFile), saved);
        EXPECT_FALSE(std::filesystem::exists(ExtraFileName(logFile)));
    }
}

TEST_F(LogbookTest, PrintsToAPdfFileAndThePreview)
{
    const std::string pdf = dir.file("printed/logbook.pdf");
    SetPrintSetupAsker([&pdf](QWidget *, PrintSetupChoice &choice) {
        choice.destination = PrintDestination::File;
        choice.fileName = pdf;
        return true;
    });
    logbook->Print();
    std::string text = test::PdfText(pdf);
    EXPECT_NE(text.find("Report: LogBook sorted by Date"), std::string::npos) << text;
    EXPECT_NE(text.find("QQ1XYZ"), std::string::npos) << "the footer names the station";
    for (const char *call : {"QQ5E", "XX1A", "QQ3C", "K1B", "QQ2DX"})
        EXPECT_NE(text.find(call), std::string::npos) << call;

    SetPrintSetupAsker([](QWidget *, PrintSetupChoice &choice) {
        choice.destination = PrintDestination::Preview;
        return true;
    });
    bool previewed = false;
    QTimer::singleShot(0, [&previewed] {
        WaitFor([] { return qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget()) != nullptr; });
        if (auto *preview = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget())) {
            previewed = true;
            preview->resize(900, 700);
            QTest::qWait(50);
            test::SaveScreenshot(preview, "logbook-print-preview.png");
            preview->reject();
        }
    });
    logbook->Print();
    EXPECT_TRUE(previewed);
}

TEST_F(LogbookTest, TheReportGeneratorEditsAndWritesTheDefinitions)
{
    std::vector<std::string> problems;
    TReportDefinitions definitions = TReportDefinitions::Load(ReportDefinitionsFileName(), problems);
    ASSERT_TRUE(problems.empty());
    const int count = definitions.Count();
    TReportDesignerDialog dialog(definitions, 0, ReportDefinitionsFileName(), false, notifier, logbook);
    dialog.NewReport();
    EXPECT_EQ(dialog.Shown(), count);
    auto *available = dialog.findChild<QListWidget *>(QStringLiteral("AvailableFields"));
    auto *report = dialog.findChild<QListWidget *>(QStringLiteral("ReportFields"));
    ASSERT_EQ(report->count(), 1);
    EXPECT_EQ(available->count(), 54) << "the 52 fields but the one shown, and Freq, Name and QTH";
    available->setCurrentRow(0); // Award
    dialog.AddField();
    EXPECT_EQ(available->currentItem()->text(), "AWD") << "the same position stays chosen";
    dialog.AddField();
    report->setCurrentRow(2);
    dialog.MoveField(-1);
    EXPECT_EQ(report->item(1)->text(), "AWD");
    EXPECT_EQ(report->currentRow(), 1);
    dialog.RemoveAllFields();
    EXPECT_FALSE(dialog.Record()) << "a report needs a field";
    EXPECT_EQ(lastMessage(), "A report needs at least one field");
    available->setCurrentRow(5); // Callsign
    dialog.AddField();
    dialog.findChild<QComboBox *>(QStringLiteral("CurrentReport"))->setEditText("LogBook");
    EXPECT_FALSE(dialog.Record()) << "two reports cannot share a name";
    dialog.findChild<QComboBox *>(QStringLiteral("CurrentReport"))->setEditText("Calls only");
    ASSERT_TRUE(dialog.Record());
    auto back = TReportDefinitions::Load(ReportDefinitionsFileName(), problems);
    ASSERT_EQ(back.Count(), count + 1);
    EXPECT_EQ(back.Name(count), "Calls only");
    EXPECT_EQ(back.Get(count).columns, std::vector<std::uint8_t>{5});
    EXPECT_EQ(back.Name(0), "LogBook") << "the order of the file is kept";
}

TEST_F(LogbookTest, ADefinitionAddedButNotRecordedIsWrittenWhenTheLogbookCloses)
{
    QTimer::singleShot(0, [] {
        WaitFor([] { return qobject_cast<TReportDesignerDialog *>(QApplication::activeModalWidget()) != nullptr; });
        if (auto *designer = qobject_cast<TReportDesignerDialog *>(QApplication::activeModalWidget())) {
            designer->NewReport();
            designer->reject();
        }
    });
    logbook->ReportEditor();
    EXPECT_EQ(fileText(ReportDefinitionsFileName()).find(NonameReport), std::string::npos);
    delete logbook;
    EXPECT_NE(fileText(ReportDefinitionsFileName()).find(NonameReport), std::string::npos);
}

TEST_F(LogbookTest, TheMainMenusReportsItemOpensTheDesignerOnTheSameDefinitions)
{
    int listed = -1;
    QTimer::singleShot(0, [&listed] {
        WaitFor([] { return qobject_cast<TReportDesignerDialog *>(QApplication::activeModalWidget()) != nullptr; });
        if (auto *designer = qobject_cast<TReportDesignerDialog *>(QApplication::activeModalWidget())) {
            listed = designer->findChild<QComboBox *>(QStringLiteral("CurrentReport"))->count();
            designer->reject();
        }
    });
    QAction *reports = main->findChild<QAction *>(QStringLiteral("Reports1"));
    ASSERT_NE(reports, nullptr) << "File, Databases, Reports";
    EXPECT_EQ(reports->parent()->objectName(), "DatabasesMenu");
    reports->trigger();
    std::vector<std::string> problems;
    EXPECT_EQ(listed, TReportDefinitions::Load(ReportDefinitionsFileName(), problems).Count());
}

TEST_F(LogbookTest, SelectReportTakesTheSortOfTheChosenReport)
{
    std::vector<std::string> problems;
    TReportDefinitions definitions = TReportDefinitions::Load(ReportDefinitionsFileName(), problems);
    TSelectReport dialog(definitions, 0, SortKey::Zone, logbook);
    auto *reports = dialog.findChild<QComboBox *>(QStringLiteral("ReportFormat"));
    EXPECT_EQ(dialog.Sort(), SortKey::Zone);
    reports->setCurrentIndex(1);
    emit reports->activated(1);
    EXPECT_EQ(dialog.Report(), 1);
    EXPECT_EQ(dialog.Sort(), SortKey::Call) << "QSL Status is sorted by Callsign";
}

TEST(ReportSetup, ShowsTheFieldsOfTheChoiceAndStoresIt)
{
    TMyReportSetup setup;
    setup.show();
    auto *fileName = setup.findChild<QLineEdit *>(QStringLiteral("FileName"));
    auto *from = setup.findChild<QSpinBox *>(QStringLiteral("From"));
    auto *to = setup.findChild<QSpinBox *>(QStringLiteral("To"));
    EXPECT_TRUE(setup.findChild<QRadioButton *>(QStringLiteral("Printer"))->isChecked());
    EXPECT_TRUE(setup.findChild<QRadioButton *>(QStringLiteral("All"))->isChecked());
    EXPECT_FALSE(fileName->isVisible());
    EXPECT_FALSE(from->isVisible());
    PrintSetupChoice preset = setup.Choice();
    EXPECT_EQ(preset.destination, PrintDestination::Printer);
    EXPECT_EQ(preset.pages.from, 1);
    EXPECT_EQ(preset.pages.to, 9999);

    setup.findChild<QRadioButton *>(QStringLiteral("File"))->setChecked(true);
    setup.findChild<QRadioButton *>(QStringLiteral("Range"))->setChecked(true);
    EXPECT_TRUE(fileName->isVisible());
    EXPECT_TRUE(from->isVisible());
    fileName->setText(QStringLiteral("/tmp/out.pdf"));
    from->setValue(3);
    to->setValue(5);
    PrintSetupChoice chosen = setup.Choice();
    EXPECT_EQ(chosen.destination, PrintDestination::File);
    EXPECT_EQ(chosen.fileName, "/tmp/out.pdf");
    EXPECT_EQ(chosen.pages.from, 3);
    EXPECT_EQ(chosen.pages.to, 5);
    EXPECT_FALSE(setup.findChild<QLabel *>(QStringLiteral("SelectedPrinter"))->text().isEmpty());
}

} // namespace
} // namespace vellum
