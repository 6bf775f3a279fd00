// The plain table objects of the master-data library: members of the
// table-object template with no frame or rules of their own, one row each
// (class, ProgID, table, validation class, CLSID, interface id). Their keys and
// columns are their tables' in the schema catalogue. Each class keeps its name
// as an alias, which the library's registration lists.
#pragma once

#include <cstddef>
#include <iterator>
#include <string_view>

#include "framework/table/table_object.h"

namespace orv::masterdata {

using namespace orv::framework;

inline constexpr TableMember kPlainMembers[] = {
    // A carrier.
    {"clsBtCO_VETTORI", "ORVBGAnag.clsBtCO_VETTORI", "CO_VETTORI", "ORVVAAnag.clsVaCO_VETTORI",
     guid("{ED1EAA8E-1B7F-43F5-AC3F-1BE27DFA7181}"), guid("{8B9D40D9-805B-4FCB-86F1-7DAF24AEC13C}")},
    // A vehicle of a carrier, by number plate.
    {"clsBtCO_VETTORI_MEZ", "ORVBGAnag.clsBtCO_VETTORI_MEZ", "CO_VETTORI_MEZ", "ORVVAAnag.clsVaCO_VETTORI_MEZ",
     guid("{B14A929F-2862-44CA-ACB4-93F6E9561890}"), guid("{30526753-7898-4E82-B5DB-20B661358916}")},
    // A group of customers or of suppliers.
    {"clsBtCO_GRUCLIFOR", "ORVBGAnag.clsBtCO_GRUCLIFOR", "CO_GRUCLIFOR", "ORVVAAnag.clsVaCO_GRUCLIFOR",
     guid("{DC84A563-660D-4A5A-BB61-E7C068C8BDC2}"), guid("{1AB1699D-F437-4CE7-B3C4-54EBD119AC47}")},
    // An account of a group.
    {"clsBtCO_GRUCLIFOR_PDC", "ORVBGAnag.clsBtCO_GRUCLIFOR_PDC", "CO_GRUCLIFOR_PDC", "ORVVAAnag.clsVaCO_GRUCLIFOR_PDC",
     guid("{50B3BDA2-0F39-4E28-8B78-B0A1A8347A89}"), guid("{5F2CDB42-F768-4C89-AAC3-0455779E4DA5}")},
    // The agent data of one site.
    {"clsBtCO_SEDI_AGE", "ORVBGAnag.clsBtCO_SEDI_AGE", "CO_SEDI_AGE", "ORVVAAnag.clsVaCO_SEDI_AGE",
     guid("{4F0C5641-DB9D-41EA-84ED-BE54B35F3751}"), guid("{B9C26F9B-2E86-494B-80AB-BCCD2D6E7A10}")},
    // A privacy-consent type.
    {"clsBtCA_PRIVACY_CONS", "ORVBGAnag.clsBtCA_PRIVACY_CONS", "CA_PRIVACY_CONS", "ORVVAAnag.clsVaCA_PRIVACY_CONS",
     guid("{BBF35433-AA77-490A-A22F-98145158760C}"), guid("{26FA3074-1A52-41F9-9FC7-229833114718}")},
    // An intra-community delegation of a subject.
    {"clsBtCA_DELEG_INTRA", "ORVBGAnag.clsBtCA_DELEG_INTRA", "CA_DELEG_INTRA", "ORVVAAnag.clsVaCA_DELEG_INTRA",
     guid("{ECD0312A-60ED-48F7-9461-EB61229FB056}"), guid("{3D0A7F12-AF3B-4CB7-B9D9-90A478A2737C}")},
    // A ledger account of a customer or supplier.
    {"clsBtCO_CLIFOR_PIACONT", "ORVBGAnag.clsBtCO_CLIFOR_PIACONT", "CO_CLIFOR_PIACONT",
     "ORVVAAnag.clsVaCO_CLIFOR_PIACONT",
     guid("{E7D05735-6614-49B6-BEA9-4D0FD7FEF2A1}"), guid("{41966728-2AB5-42BB-B09B-A79A836627AF}")},
    // The balances of a customer or supplier by account, accounting activity,
    // financial year, area and currency.
    {"clsBtCO_CLIFOR_SALDI_V", "ORVBGAnag.clsBtCO_CLIFOR_SALDI_V", "CO_CLIFOR_SALDI_V",
     "ORVVAAnag.clsVaCO_CLIFOR_SALDI_V",
     guid("{8EDB66D4-D59A-47C1-97E4-B15AC1CD20A3}"), guid("{E7AC279B-9FF5-4BF6-9444-B97CE5F01925}")},
    // The turnover of a customer or supplier by accounting activity, financial
    // year, year and month.
    {"clsBtCO_CLIFOR_ESER", "ORVBGAnag.clsBtCO_CLIFOR_ESER", "CO_CLIFOR_ESER", "ORVVAAnag.clsVaCO_CLIFOR_ESER",
     guid("{A106ABE5-D17B-49BB-9977-DC96AFA9A4F5}"), guid("{04087EE8-1E2D-4F18-B4B1-8CBABEC1D70B}")},
    // The running figures of a customer or supplier (orders, unpaid items, last reminder).
    {"clsBtCO_CLIFOR_PROG", "ORVBGAnag.clsBtCO_CLIFOR_PROG", "CO_CLIFOR_PROG", "ORVVAAnag.clsVaCO_CLIFOR_PROG",
     guid("{3AACBF21-F39C-4C36-AA29-D6BA5B940145}"), guid("{1EA3D97A-5C07-4E1D-9D4A-5008F6E852B8}")},
    // The standard texts of the customers and suppliers.
    {"clsBtCO_CLIFOR_TESTI", "ORVBGAnag.clsBtCO_CLIFOR_TESTI", "CO_CLIFOR_TESTI", "ORVVAAnag.clsVaCO_CLIFOR_TESTI",
     guid("{75E749F6-342E-4716-AF4C-DFDCF8740D7D}"), guid("{CCBD3AD3-A332-4B47-B8BA-048BB0105AF0}")},
    // A standard text in one language.
    {"clsBtCO_CLIFOR_TESTI_LN", "ORVBGAnag.clsBtCO_CLIFOR_TESTI_LN", "CO_CLIFOR_TESTI_LN",
     "ORVVAAnag.clsVaCO_CLIFOR_TESTI_LN",
     guid("{F9DECA66-9FF6-4B9D-8DC9-E2838BB3E13D}"), guid("{BCFBB683-9F2A-42B7-8FE1-0965E95F0529}")},
    // The e-mail addresses of a customer or supplier by site and e-mail group;
    // prg_riga is stored as the row holds it.
    {"clsBtCO_CLIFOR_EMAIL", "ORVBGAnag.clsBtCO_CLIFOR_EMAIL", "CO_CLIFOR_EMAIL", "ORVVAAnag.clsVaCO_CLIFOR_EMAIL",
     guid("{126130AF-82DC-4F08-88A1-914BDAAAE630}"), guid("{805FF9FD-AE68-4712-A5D1-139BDBCD27CE}")},
    // The code of a customer or supplier at one point of sale.
    {"clsBtDT_CLIFOR_CORR", "ORVBGAnag.clsBtDT_CLIFOR_CORR", "DT_CLIFOR_CORR", "ORVVAAnag.clsVaDT_CLIFOR_CORR",
     guid("{81D25992-16EF-4733-A940-2DC0394B58B3}"), guid("{A91BA026-9B3C-45DE-BB47-839E372A1B50}")},
};

// The row of a class name; a name without a row does not compile.
consteval std::size_t plainIndex(std::string_view className) {
    for (std::size_t i = 0; i < std::size(kPlainMembers); ++i)
        if (kPlainMembers[i].className == className) return i;
    throw "no plain member of that class name";
}

// A row as a variable of its own: a template argument may name a variable but
// not an array element on every compiler the tree builds with (clang among them).
template <std::size_t I>
inline constexpr TableMember kPlainMember = kPlainMembers[I];

template <std::size_t I>
using PlainTableObject = TableObject<kPlainMember<I>>;

using clsBtCO_VETTORI = PlainTableObject<plainIndex("clsBtCO_VETTORI")>;
using clsBtCO_VETTORI_MEZ = PlainTableObject<plainIndex("clsBtCO_VETTORI_MEZ")>;
using clsBtCO_GRUCLIFOR = PlainTableObject<plainIndex("clsBtCO_GRUCLIFOR")>;
using clsBtCO_GRUCLIFOR_PDC = PlainTableObject<plainIndex("clsBtCO_GRUCLIFOR_PDC")>;
using clsBtCO_SEDI_AGE = PlainTableObject<plainIndex("clsBtCO_SEDI_AGE")>;
using clsBtCA_PRIVACY_CONS = PlainTableObject<plainIndex("clsBtCA_PRIVACY_CONS")>;
using clsBtCA_DELEG_INTRA = PlainTableObject<plainIndex("clsBtCA_DELEG_INTRA")>;
using clsBtCO_CLIFOR_PIACONT = PlainTableObject<plainIndex("clsBtCO_CLIFOR_PIACONT")>;
using clsBtCO_CLIFOR_SALDI_V = PlainTableObject<plainIndex("clsBtCO_CLIFOR_SALDI_V")>;
using clsBtCO_CLIFOR_ESER = PlainTableObject<plainIndex("clsBtCO_CLIFOR_ESER")>;
using clsBtCO_CLIFOR_PROG = PlainTableObject<plainIndex("clsBtCO_CLIFOR_PROG")>;
using clsBtCO_CLIFOR_TESTI = PlainTableObject<plainIndex("clsBtCO_CLIFOR_TESTI")>;
using clsBtCO_CLIFOR_TESTI_LN = PlainTableObject<plainIndex("clsBtCO_CLIFOR_TESTI_LN")>;
using clsBtCO_CLIFOR_EMAIL = PlainTableObject<plainIndex("clsBtCO_CLIFOR_EMAIL")>;
using clsBtDT_CLIFOR_CORR = PlainTableObject<plainIndex("clsBtDT_CLIFOR_CORR")>;

}  // namespace orv::masterdata
