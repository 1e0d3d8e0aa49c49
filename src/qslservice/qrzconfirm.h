#pragma once
// The QRZ.com logbook's confirmations. A FETCH of the user's QRZ logbook answers
// with the QSOs as they were uploaded, one ADIF record each, with QRZ's own fields
// beside the QSO's: APP_QRZLOG_LOGID (QRZ's id of the QSO, by which it is deleted
// there), APP_QRZLOG_STATUS (C: confirmed, the other station logged it too; N:
// not) and APP_QRZLOG_QSLDATE (the day it was confirmed). Its QSL_RCVD and
// LOTW_* fields are what the user uploaded, not QRZ's confirmation.
//
// The records are read as a report (qslreport.h, QslService::Qrz) and merged as
// LoTW's are (qslmerge.h): one record to one QSO, in one ChangeQsos step, and a
// second merge of the same records changes nothing. QRZ's logbook keeps the QSO
// as it was uploaded, so a record is matched to a QSO with exactly its call, the
// same band, the same mode group and a time within 30 minutes (qslmatch.h).
// Every matched QSO keeps QRZ's id (APP_QRZLOG_LOGID), confirmed or not; a
// confirmed one gets APP_VELLUM_QRZCOM_QSL_RCVD Y and APP_VELLUM_QRZCOM_QSLRDATE.
//
// A logbook is fetched in pages: OPTION=TYPE:ADIF,MAX:n,AFTERLOGID:id asks for at
// most n records from QRZ's id on, in the order of the ids. The next page starts
// at the highest id read so far; a record whose id was read already is skipped
// (whether QRZ counts the id itself in or not), and the fetch ends with the first
// page that brings no higher id.

#include "qslreport.h"

#include "logstore/qsoextra.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace vellum {

/// The records a page asks for.
inline constexpr int QrzFetchPageSize = 250;
/// The most pages of one fetch (a million QSOs at the default size).
inline constexpr int QrzFetchMostPages = 4000;

/// QRZ's id of the record's QSO (APP_QRZLOG_LOGID); 0 when it has none.
std::int64_t QrzLogIdOf(const QslReportRecord &record);
/// Stores QRZ's id of the record's QSO in the QSO's fields; whether they changed.
bool KeepQrzLogId(ExtraFields &extra, const QslReportRecord &record);

/// The pages of one fetch of the logbook, read into one report.
class QrzFetchPages {
public:
    explicit QrzFetchPages(int pageSize = QrzFetchPageSize) : m_pageSize(pageSize) {}

    /// FETCH's OPTION for the next page.
    std::string NextOptions() const;
    /// Takes one page: FETCH's COUNT and its ADIF records (decoded). Returns
    /// whether another page is to be fetched; false at the end or after a problem.
    bool Take(std::int64_t count, std::string_view adif);

    /// Why the fetch is not whole, for the user; empty when it is. Nothing of a
    /// fetch with a problem is to be merged.
    const std::string &Problem() const { return m_problem; }
    /// Every record of the pages taken, each QSO once.
    const QslReport &Report() const { return m_report; }
    int Pages() const { return m_pages; }

private:
    bool fail(std::string problem);

    int m_pageSize;
    int m_pages = 0;
    std::int64_t m_lastId = 0;
    QslReport m_report;
    std::string m_problem;
};

} // namespace vellum
