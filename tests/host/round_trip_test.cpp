// Every record kind that orvhost exports and imports, on both engines: a
// record with every table of its list filled, each column to its width with
// a value of its kind (made from the catalogue), several rows where the
// record has them, Null and empty values, accented texts and dates at their
// edges (a subject with a closed history period, its contacts and
// delegations; a customer with its main bank, a second bank account, its
// declarations of intent, e-mail addresses and point-of-sale codes), is
// exported; then, twice each, the export is deleted with the exported
// document and imported again, imported again over the record as Update and
// as UpdateInsert, and refused as an Insert over it; after each the record
// reads back equal row by row and column by column in every table of its
// list. And the references between the records hold on that road: a row
// that refers to a record that does not exist is refused, and so is the
// delete of a record that other rows still refer to, each naming the table
// that holds the reference, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "framework/correlation/correlation_descriptor.h"
#include "masterdata/customers/customer_tables.h"
#include "masterdata/groups/carrier_correlation.h"
#include "masterdata/sites/site_tables.h"
#include "masterdata/subjects/subject_tables.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "suite/schema/stored_value.h"
#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kRoundTripSubject = "000777";
constexpr const char* kCarrier = "V77";
// The subject's start date, and the history periods it closes.
constexpr const char* kStart = "2031-03-01 00:00:00";
constexpr const char* kClosed = "dat_fine_validita < '3000-01-01'";

// Columns whose value the record's place in the database decides: its key and
// the references to the records it stands on.
const std::map<std::string, std::string> kFixed = {
    {"cod_anagra", kRoundTripSubject}, {"cod_anagra_sede", kRoundTripSubject}, {"cod_clifor", kRoundTripSubject}, {"cod_propr", kRoundTripSubject},
    {"ind_clifor", "C"},      {"ind_sede", "D"},             {"cdn_sede", "1"},        {"cod_vettore", kCarrier},
    // The foreign account number, kept in its two parts.
    {"flg_cc_estero", "1"},
    // What the customer/supplier table object's rules derive from the record's
    // kind, and the carrier's own vehicle, which its save keeps among the vehicles.
    {"ind_gruclifor", "C"}, {"ind_clifo_cee", "C"}, {"sig_targa", "AB123CD"},
};

// Columns that a save writes itself: who wrote the row and when, and the
// subject's time of last change.
bool setBySave(const std::string& table, const std::string& column) {
    return column == "cod_utente_cre" || column == "dat_utente_cre" || column == "cod_utente_mod" ||
           column == "dat_utente_mod" || column == "prg_net" ||
           (table == "CA_ANAGRAFICHE" && column == "dat_ult_modif");
}

// A value of the column's kind that fills its width; `place` tells the
// columns of one table apart.
std::string fullValue(const schema::Column& c, size_t place) {
    if (auto it = kFixed.find(c.name); it != kFixed.end()) return it->second;
    const auto two = [](size_t n) { return (n < 10 ? "0" : "") + std::to_string(n); };
    switch (c.kind) {
    case schema::Kind::Text: {
        if (c.width == 1) return "1";
        std::string s = c.name + "_";
        const size_t width = c.width > 0 ? static_cast<size_t>(c.width) : 300;
        while (s.size() < width) s += static_cast<char>('a' + place % 26);
        return s.substr(0, width);
    }
    case schema::Kind::Integer:
        return std::to_string(100 + place);
    case schema::Kind::Decimal: {
        std::string s = std::string("9876543210987654321").substr(0, static_cast<size_t>(c.precision - c.scale));
        if (c.scale > 0) s += ".";
        for (int32_t j = 0; j < c.scale; ++j) s += static_cast<char>('1' + (place + static_cast<size_t>(j)) % 9);
        return s;
    }
    case schema::Kind::Date:
        return "2031-03-" + two(1 + place % 28) + " 10:" + two(place % 60) + ":" + two((place * 7) % 60);
    }
    return {};
}

// The rows of one table that belong to the record, each column's stored
// value decoded, in key order.
using Row = std::map<std::string, std::optional<std::string>>;

// A look-up row that the record's read joins to one of its tables: its
// columns take the values of the record's columns.
struct Lookup {
    const char* table;
    std::vector<std::pair<const char*, const char*>> columns;  // look-up column, "TABLE.column" of the record
};

// One more row of a table, with the values that set it apart from the full row.
struct ExtraRow {
    const char* table;
    std::vector<std::pair<const char*, const char*>> columns;  // column, value or "TABLE.column" of the record
};

// A column an extra row leaves Null.
constexpr const char* kNull = "<null>";

struct Kind {
    const char* what;
    const framework::CorrelationDescriptor& record;  // its list: every table the export writes, the master first
    std::vector<const char*> keyValues;  // the master key, as orvhost export takes it
    const char* where;                   // the record's rows in each of its tables
    std::vector<Lookup> lookups = {};
    std::vector<ExtraRow> rows = {};     // rows in place of a table's one full row
};

// The main bank: the record's own main bank on its bank row.
const std::vector<std::pair<const char*, const char*>> kMainBank = {
    {"guid_banche", "{B0000000-0000-0000-0000-000000000001}"},
    {"flg_banca_princ", "1"},
    {"cod_banca", "CO_CLIFOR.cod_banca1"},
    {"cod_agenzia", "CO_CLIFOR.cod_agenzia1"},
    {"sig_ccbanc", "CO_CLIFOR.sig_ccbanc1"},
    {"sig_iban", "CO_CLIFOR.sig_iban1"},
    {"sig_bban", "CO_CLIFOR.sig_bban1"},
};

// The value insertFull gives a column of a table.
std::string valueOf(const schema::Table& t, std::string_view column) {
    for (size_t i = 0; i < t.columns.size(); ++i)
        if (t.columns[i].name == column) return t.columns[i].name == "cod_tabella" ? t.name : fullValue(t.columns[i], i);
    return {};
}

const Kind kKinds[] = {
    // A subject with a closed history period that ends the day before its
    // start, two contacts and two delegations; its save gives the contacts
    // the subject's prospect. The open period is the save's own.
    {"subject",
     masterdata::kAnagrafiche,
     {kRoundTripSubject},
     "cod_anagra = '000777'",
     {},
     // A period's cod_tabella is the subject's, as the history save stamps it.
     {{"CA_ANAGRAFICHE_STO",
       {{"dat_iniz_validita", "2030-01-01 00:00:00"},
        {"dat_fine_validita", "2031-02-28 00:00:00"},
        {"cod_tabella", "CA_ANAGRAFICHE"}}},
      {"CA_CONTATTI",
       {{"guid_contatto", "{C0000000-0000-0000-0000-000000000001}"}, {"guid_prospect", "CA_ANAGRAFICHE.guid_prospect"}}},
      {"CA_CONTATTI",
       {{"guid_contatto", "{C0000000-0000-0000-0000-000000000002}"},
        {"guid_prospect", "CA_ANAGRAFICHE.guid_prospect"},
        {"des_cogn", "Cantù Nicolò"},
        {"des_nome", kNull}}},
      {"CA_DELEG_INTRA", {{"data_invio", "1900-01-01 00:00:00"}}},
      {"CA_DELEG_INTRA", {{"data_invio", "2999-12-31 23:59:59"}, {"num_ult_invio", "4"}}}}},
    {"site", masterdata::kSedi, {kRoundTripSubject, "D", "1"}, "cod_anagra_sede = '000777'"},
    {"customer",
     masterdata::kCliFor,
     {"C", kRoundTripSubject},
     "cod_clifor = '000777'",
     {{"CO_PIACONT", {{"cod_piacont", "CO_CLIFOR_PIACONT.cod_piacont"}}},
      {"CO_ATTIVITA_CONT",
       {{"cod_attivita_cont", "CO_CLIFOR_ESER.cod_attivita_cont"}, {"num_esercizio", "CO_CLIFOR_ESER.num_esercizio"}}},
      {"CO_ATTIVITA", {{"cod_attivita", "CO_CLIFOR_ESER.cod_attivita_cont"}}}},
     // The main bank and a second foreign account of the customer's; two
     // declarations of intent of two years, two e-mail addresses, two
     // point-of-sale codes.
     {{"CO_CLIFOR_BANCHE", kMainBank},
      {"CO_CLIFOR_BANCHE",
       {{"guid_banche", "{B0000000-0000-0000-0000-000000000002}"}, {"flg_banca_princ", "0"}, {"flg_default", "0"}}},
      {"CO_DICH_INT", {{"num_anno", "2030"}, {"prg_riga", "1"}}},
      {"CO_DICH_INT",
       {{"num_anno", "2031"}, {"prg_riga", "2"}, {"des_operaz", "Forniture à Forlì"}, {"dat_emessa", kNull}}},
      {"CO_CLIFOR_EMAIL", {{"prg_riga", "1"}}},
      {"CO_CLIFOR_EMAIL",
       {{"prg_riga", "2"}, {"des_email_a", "però@città.it"}, {"des_email_cc", ""}, {"des_email_ccn", kNull}}},
      {"DT_CLIFOR_CORR", {{"cod_punto_vendita", "P01"}}},
      {"DT_CLIFOR_CORR", {{"cod_punto_vendita", "P02"}, {"cod_fidelity_temp", kNull}}}}},
    {"carrier", masterdata::kVettori, {kCarrier}, "cod_vettore = 'V77'"},
};

// The tables of a record's list that its export writes, the master first.
std::vector<std::string> tablesOf(const Kind& k) {
    std::vector<std::string> out;
    for (const framework::RecordTable& t : k.record.record)
        if ((t.roads & framework::kExport) != 0) out.emplace_back(t.name);
    return out;
}

// The document with another operation type on its root.
std::string withOperation(std::string doc, const std::string& operation) {
    const std::string from = "operation=\"UpdateInsert\"";
    if (const size_t at = doc.find(from); at != std::string::npos)
        doc.replace(at, from.size(), "operation=\"" + operation + "\"");
    return doc;
}

class RoundTrip : public HostSamples {
protected:
    // One row of `table` with every column filled, `own` values in place of some.
    void insertFull(const schema::Table& t, const std::vector<std::pair<const char*, const char*>>& own = {}) {
        std::string names, marks;
        std::vector<Variant> values;
        for (size_t i = 0; i < t.columns.size(); ++i) {
            const schema::Column& c = t.columns[i];
            if (c.name == "prg_net") continue;
            std::string value = valueOf(t, c.name);
            bool null = false;
            for (const auto& [column, v] : own) {
                if (c.name != column) continue;
                const std::string_view from(v);
                null = from == kNull;
                value = from.find('.') == std::string_view::npos || from.find('@') != std::string_view::npos
                            ? std::string(from)
                            : valueOf(schema::table(from.substr(0, from.find('.'))), from.substr(from.find('.') + 1));
            }
            if (null) continue;
            names += (names.empty() ? "" : ", ") + c.name;
            marks += marks.empty() ? "?" : ", ?";
            values.emplace_back(schema::encode(c, value));
        }
        raw().execute("INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")", values);
    }
    void insertLookup(const Lookup& l) {
        std::string names, marks;
        std::vector<Variant> values;
        for (const auto& [column, from] : l.columns) {
            const std::string_view f(from);
            const schema::Table& t = schema::table(f.substr(0, f.find('.')));
            names += (names.empty() ? "" : ", ") + std::string(column);
            marks += marks.empty() ? "?" : ", ?";
            values.emplace_back(schema::encode(*t.column(f.substr(f.find('.') + 1)), valueOf(t, f.substr(f.find('.') + 1))));
        }
        raw().execute("INSERT INTO " + std::string(l.table) + " (" + names + ") VALUES (" + marks + ")", values);
    }
    std::vector<Row> read(const schema::Table& t, const char* where) {
        std::string list, order;
        for (const auto& c : t.columns) list += (list.empty() ? "" : ", ") + ("CAST(" + c.name + " AS TEXT)");
        for (const auto& k : t.keys) order += (order.empty() ? "" : ", ") + k;
        auto rows = raw().query("SELECT " + list + " FROM " + t.name + " WHERE " + where + " ORDER BY " + order, {});
        std::vector<Row> out;
        while (rows->next()) {
            Row r;
            for (size_t i = 0; i < t.columns.size(); ++i) {
                Variant v = rows->value(i);
                r[t.columns[i].name] =
                    v.isNull() ? std::nullopt : std::optional(schema::decode(t.columns[i], vb::CStr(v)));
            }
            out.push_back(std::move(r));
        }
        return out;
    }
    std::map<std::string, std::vector<Row>> snapshot(const Kind& k) {
        std::map<std::string, std::vector<Row>> out;
        for (const std::string& name : tablesOf(k))
            out[name] = read(schema::table(name),
                             name == "CA_ANAGRAFICHE_STO" ? (std::string(k.where) + " AND " + kClosed).c_str() : k.where);
        return out;
    }
    // The record reads back as it was, table by table and column by column.
    void expectSame(const std::map<std::string, std::vector<Row>>& before, const std::string& step) {
        const auto after = snapshot(*kind_);
        for (const auto& [table, rowsBefore] : before) {
            const std::vector<Row>& rowsAfter = after.at(table);
            ASSERT_EQ(rowsAfter.size(), rowsBefore.size()) << step << ": " << table;
            for (size_t r = 0; r < rowsBefore.size(); ++r)
                for (const auto& [column, value] : rowsBefore[r]) {
                    if (setBySave(table, column)) continue;
                    EXPECT_EQ(rowsAfter[r].at(column), value) << step << ": " << table << " row " << r << "." << column;
                }
        }
    }
    const Kind* kind_ = nullptr;
    fs::path file(const std::string& name) { return fs::path(std::getenv("ORV_REGISTRY")).parent_path() / name; }
};

TEST_P(RoundTrip, EveryColumnOfEveryRecordKindSurvivesExportDeleteAndImport) {
    // The subject the other records stand on.
    insertFull(schema::table("CA_ANAGRAFICHE"), {{"dat_iniz_validita", kStart}});
    for (const Kind& k : kKinds) {
        SCOPED_TRACE(k.what);
        kind_ = &k;
        const std::vector<std::string> tables = tablesOf(k);
        for (const std::string& name : tables) {
            if (name == "CA_ANAGRAFICHE") continue;  // inserted above
            bool own = false;
            for (const ExtraRow& r : k.rows)
                if (r.table == std::string(name)) {
                    insertFull(schema::table(name), r.columns);
                    own = true;
                }
            if (!own) insertFull(schema::table(name));
        }
        for (const Lookup& l : k.lookups) insertLookup(l);
        const auto before = snapshot(k);
        for (const auto& [table, rows] : before) {
            const auto own =
                std::count_if(k.rows.begin(), k.rows.end(), [&](const ExtraRow& r) { return r.table == table; });
            ASSERT_EQ(rows.size(), static_cast<size_t>(std::max<std::ptrdiff_t>(own, 1))) << table;
        }

        std::vector<std::string> args{"export", std::string(k.record.progId)};
        for (const char* v : k.keyValues) args.emplace_back(v);
        Outcome e = orvhost(args);
        ASSERT_EQ(e.rc, 0) << e.err;
        // The export writes every table of the list, and no other.
        Ref<xml::DomDocument> written = xml::DomDocument::create();
        ASSERT_TRUE(written->loadXML(e.out, xml::kRecordDocumentLimits)) << e.out;
        std::map<std::string, int> elements;
        for (const xml::Node& n : written->firstChild().childNodes())
            if (n.nodeType() == xml::NodeType::Element) ++elements[n.nodeName()];
        for (const auto& [name, count] : elements)
            EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end()) << name;
        for (const auto& [table, rows] : before) EXPECT_EQ(elements[table], static_cast<int>(rows.size())) << table;

        const fs::path doc = file(std::string(k.what) + ".xml");
        std::ofstream(doc) << e.out;
        const auto as = [&](const std::string& operation) {
            const fs::path again = file(std::string(k.what) + "-" + operation + ".xml");
            std::ofstream(again) << withOperation(e.out, operation);
            return again.string();
        };
        for (int round = 1; round <= 2; ++round) {
            SCOPED_TRACE("round " + std::to_string(round));
            Outcome d = orvhost({"delete", doc.string()});
            ASSERT_EQ(d.rc, 0) << d.out << d.err;
            for (const std::string& name : tables) EXPECT_EQ(rows(name, k.where), 0) << name;
            Outcome i = orvhost({"import", doc.string()});
            ASSERT_EQ(i.rc, 0) << i.out << i.err;
            EXPECT_EQ(i.out.find("non e' stato importato"), std::string::npos) << i.out;
            if (tables.front() == "CA_ANAGRAFICHE") {
                EXPECT_EQ(rows("CA_ANAGRAFICHE_STO", std::string(k.where) + " AND NOT " + kClosed), 1)
                    << "the save's own open period";
            }
            expectSame(before, "export, delete, import");
        }
        // The export imported again over the record, twice as Update and as UpdateInsert.
        Outcome u = orvhost({"import", as("Update"), as("UpdateInsert"), as("Update"), as("UpdateInsert")});
        ASSERT_EQ(u.rc, 0) << u.out << u.err;
        expectSame(before, "Update and UpdateInsert");
        // An insertion of the record that exists is refused, and changes nothing.
        Outcome over = orvhost({"import", as("Insert")});
        EXPECT_EQ(over.rc, 1) << over.out << over.err;
        EXPECT_NE(over.err.find("NON IMPORTATO"), std::string::npos) << over.err;
        expectSame(before, "Insert over the record");
    }
}

// A row that refers to a subject that does not exist is not imported; a
// subject that other rows still refer to is not deleted. Each refusal names
// the table that holds the reference, and the database stays as it was.
TEST_P(RoundTrip, TheReferencesBetweenRecordsHoldOnImportAndDelete) {
    const fs::path site = file("orphan-site.xml");
    std::ofstream(site) << "<Record operation=\"Insert\"><CA_SEDI><cod_anagra_sede>999999</cod_anagra_sede>"
                           "<ind_sede>D</ind_sede><cdn_sede>1</cdn_sede><des_sede>Nessuno</des_sede></CA_SEDI></Record>";
    Outcome i = orvhost({"import", site.string()});
    EXPECT_EQ(i.rc, 1) << i.err << i.err;
    EXPECT_NE(i.err.find("NON IMPORTATO"), std::string::npos) << i.err;
    EXPECT_NE(i.err.find("CA_SEDI"), std::string::npos) << i.err;
    EXPECT_EQ(rows("CA_SEDI") + rows("CO_SEDI_AGE"), 0);

    const fs::path subject = file("delete-subject.xml");
    std::ofstream(subject) << "<Record owner=\"ORVBGAnag.clsCrAnagrafiche\" cod_anagra=\"000777\"/>";
    struct Case {
        const char* holder;  // the table whose row refers to the subject
        const char* insert;
    } cases[] = {
        {"CA_SEDI", "INSERT INTO CA_SEDI (cod_anagra_sede, ind_sede, cdn_sede) VALUES ('000777', 'D', 1)"},
        {"CO_CLIFOR", "INSERT INTO CO_CLIFOR (ind_clifor, cod_clifor) VALUES ('C', '000777')"},
        {"CO_VETTORI_MEZ", "INSERT INTO CO_VETTORI_MEZ (cod_vettore, sig_targa, cod_propr) VALUES ('V1', 'AB123CD', '000777')"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.holder);
        raw().execute("INSERT INTO CA_ANAGRAFICHE (cod_anagra, des_ragsoc) VALUES ('000777', 'Rossi')", {});
        raw().execute(c.insert, {});
        Outcome d = orvhost({"delete", subject.string()});
        EXPECT_EQ(d.rc, 1) << d.err << d.err;
        EXPECT_NE(d.err.find(c.holder), std::string::npos) << d.err;
        EXPECT_EQ(rows("CA_ANAGRAFICHE", "cod_anagra = '000777'"), 1);
        EXPECT_EQ(rows(c.holder), 1);
        for (const char* t : {c.holder, "CA_ANAGRAFICHE"}) raw().execute(std::string("DELETE FROM ") + t, {});
    }
}

// On a database that keeps an orphan row from before its references were
// declared (as an upgrade keeps them), each refusal names the reference its
// own rows broke: a site without its subject, a subject still used by its
// site and customer. The delete's report line carries no statement.
TEST_P(RoundTrip, EachRefusalNamesTheReferenceItsRowsBrokeNotAKeptOrphan) {
    // The history row of a subject that is gone, kept unchecked.
    const schema::Reference* history = schema::findReference("CA_ANAGRAFICHE_STO_FK1");
    ASSERT_TRUE(history);
    const std::string keep = "INSERT INTO CA_ANAGRAFICHE_STO (cod_anagra, dat_iniz_validita) VALUES ('000888', ?)";
    const std::vector<Variant> day{Variant(Date{45000})};
    if (engine() == Engine::SQLite) {
        raw().execute("PRAGMA foreign_keys=OFF", {});
        raw().execute(keep, day);
        raw().execute("PRAGMA foreign_keys=ON", {});
    } else {
        raw().execute("ALTER TABLE CA_ANAGRAFICHE_STO DROP CONSTRAINT " + history->name, {});
        raw().execute(keep, day);
        raw().execute(schema::referenceStatement(*history, true), {});
    }
    ASSERT_EQ(import("subjects").rc, 0);
    ASSERT_EQ(import("customers").rc, 0);
    ASSERT_EQ(import("sites").rc, 0);

    auto write = [&](const char* name, const std::string& text) {
        const fs::path f = file(name);
        std::ofstream(f) << text;
        return f.string();
    };
    struct Case {
        const char* what;
        std::vector<std::string> args;
        std::vector<const char*> holders;  // the table the refusal names: one of these
        const char* values;                // what the row at fault holds, named after its key
    } cases[] = {
        {"a site of a subject that does not exist",
         {"import", write("orphan-site.xml",
                          "<Record operation=\"Insert\"><CA_SEDI><cod_anagra_sede>000999</cod_anagra_sede>"
                          "<ind_sede>D</ind_sede><cdn_sede>1</cdn_sede><des_sede>Nessuno</des_sede></CA_SEDI>"
                          "</Record>")},
         {"CA_SEDI"}, "(cod_anagra_sede=000999, ind_sede=D, cdn_sede=1) ha cod_anagra_sede=000999"},
        // Subject 000101 of the samples, whose site and customer the samples hold.
        {"a subject its site and customer still use",
         {"delete", write("delete-subject.xml", "<Record owner=\"ORVBGAnag.clsCrAnagrafiche\" cod_anagra=\"000101\"/>")},
         {"CA_SEDI", "CO_CLIFOR"}, ") ha cod_"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Outcome r = orvhost(c.args);
        EXPECT_EQ(r.rc, 1) << r.err << r.err;
        EXPECT_NE(r.err.find("Riferimento non valido: la tabella "), std::string::npos) << r.err;
        // The refusal names the table, and the row at fault by its key, on either engine.
        EXPECT_TRUE(std::any_of(c.holders.begin(), c.holders.end(), [&](const char* t) {
            return r.err.find(std::string("la tabella ") + t + " ") != std::string::npos &&
                   r.err.find(std::string(": la riga ") + t + " (") != std::string::npos;
        })) << r.err;
        EXPECT_NE(r.err.find(c.values), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("CA_ANAGRAFICHE_STO"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("[SQL"), std::string::npos) << r.err;
    }
    EXPECT_EQ(rows("CA_SEDI", "cod_anagra_sede = '000999'"), 0);
    EXPECT_EQ(rows("CA_ANAGRAFICHE", "cod_anagra = '000101'"), 1);
    EXPECT_EQ(rows("CA_ANAGRAFICHE_STO", "cod_anagra = '000888'"), 1);
}

INSTANTIATE_TEST_SUITE_P(Engines, RoundTrip, ::testing::Values(Engine::SQLite, Engine::PostgreSQL), engineName);

}  // namespace
}  // namespace orv::test
