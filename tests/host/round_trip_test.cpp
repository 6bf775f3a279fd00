// Every record kind that orvhost exports and imports, on both engines. A
// record of each kind is generated from its descriptor's list and the
// catalogue (record_documents.h): every table filled, several rows where the
// record has them, Null and empty values, texts at their width with accented
// letters, numbers and dates at their edges; the documents are imported as a
// user imports them, and every value they carry is stored. Then each record
// is exported; twice, the exports are deleted with the exported documents and
// imported again; then imported again over the records as Update and as
// UpdateInsert, and refused as an Insert over them, twice each in one call.
// After each step every record reads back equal table by table and column by
// column. And the references between the records hold on that road: a row
// that refers to a record that does not exist is refused, and so is the
// delete of a record that other rows still refer to, each naming the table
// that holds the reference, with nothing written.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "framework/correlation/correlation_descriptor.h"
#include "framework/table/words.h"
#include "masterdata/customers/customer_tables.h"
#include "masterdata/groups/carrier_correlation.h"
#include "masterdata/sites/site_tables.h"
#include "masterdata/subjects/subject_tables.h"
#include "platform/com/vb.h"
#include "platform/xml/dom_document.h"
#include "suite/schema/catalogue.h"
#include "suite/schema/ddl.h"
#include "suite/schema/stored_value.h"
#include "tests/host/record_documents.h"
#include "tests/host/sample_import.h"

namespace orv::test {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSubject = "000777";
constexpr const char* kCarrier = "V77";
// The closed history periods of a subject; its open period is its save's own.
constexpr const char* kClosed = "dat_fine_validita < '3000-01-01'";

// A row of a table that belongs to another component (the chart of
// accounts, the activities), which the record's read joins: no road of
// orvhost writes those tables, so the test stands in for that component.
// Each row of `from` gives one row, its columns taken from that row's.
struct Lookup {
    const char* table;
    const char* from;
    std::vector<std::pair<const char*, const char*>> columns;  // column of `table`, column of `from`
};

// A column whose stored value a rule of the record's save makes from others,
// whatever the document said.
struct Derived {
    const char* table;
    const char* column;
};

struct Kind {
    const char* what;
    RecordPlan plan;
    std::vector<const char*> key;  // the master key, as orvhost export takes it
    std::vector<Lookup> lookups = {};
    std::vector<Derived> derived = {};
};

// A subject, then the records that stand on it: its site, the customer of
// its code, a carrier whose vehicles it owns. The import and the export take
// them in this order, the delete in the reverse one.
const Kind kKinds[] = {
    // The subject starts on 2031-03-01; its closed periods run from
    // 1900-01-01 to the day before. Its contacts are of its prospect.
    {"subject",
     {masterdata::kAnagrafiche,
      {{"cod_anagra", kSubject}},
      {{"CA_ANAGRAFICHE", {{{"dat_iniz_validita", text("2031-03-01 00:00:00")}}}},
       {"CA_ANAGRAFICHE_STO",
        {{{"dat_iniz_validita", text("1900-01-01 00:00:00")}, {"dat_fine_validita", text("1999-12-31 00:00:00")}},
         {{"dat_iniz_validita", text("2000-01-01 00:00:00")}, {"dat_fine_validita", text("2031-02-28 00:00:00")}}}}},
      {{"CA_CONTATTI", {{"guid_prospect", copy("CA_ANAGRAFICHE.guid_prospect")}}}}},
     {kSubject}},
    {"site",
     {masterdata::kSedi, {{"cod_anagra_sede", kSubject}, {"ind_sede", "D"}, {"cdn_sede", "1"}}},
     {kSubject, "D", "1"}},
    // A customer: the first of its banks is its main bank, the header's;
    // its accounts and activities are of the chart and of the year the test
    // stands in for.
    {"customer",
     {masterdata::kCliFor,
      {{"ind_clifor", "C"}, {"cod_clifor", kSubject}},
      {{"CO_CLIFOR", {{{"cod_banca1", full()}, {"cod_agenzia1", full()}, {"sig_ccbanc1", full()}}}},
       {"CO_CLIFOR_BANCHE",
        {{{"flg_banca_princ", text("1")},
          {"flg_cc_estero", copy("CO_CLIFOR.flg_cc_estero")},
          {"cod_banca", copy("CO_CLIFOR.cod_banca1")},
          {"cod_agenzia", copy("CO_CLIFOR.cod_agenzia1")},
          {"sig_ccbanc", copy("CO_CLIFOR.sig_ccbanc1")},
          {"sig_iban", copy("CO_CLIFOR.sig_iban1")},
          {"sig_bban", copy("CO_CLIFOR.sig_bban1")}},
         {{"flg_banca_princ", text("0")}},
         {{"flg_banca_princ", text("0")}}}},
       // The declarations' numbers, never negative: the save takes its counter on from them.
       {"CO_DICH_INT",
        {{{"prg_dich_dest", text("1")}}, {{"prg_dich_dest", text("2")}}, {{"prg_dich_dest", text("7")}},
         {{"prg_dich_dest", text("2147483647")}}}}},
      {{"CO_CLIFOR_ESER", {{"cod_attivita_cont", text("A1")}, {"num_esercizio", text("2031")}}},
       // A bank row of the customer's site.
       {"CO_CLIFOR_BANCHE", {{"cdn_sede", text("1")}}},
       // A declaration's numbers, where zero stands for none.
       {"CO_DICH_INT", {{"num_prg_dich", text("2147483647")}, {"num_prg_dich_int", text("1")}}}}},
     {"C", kSubject},
     {{"CO_PIACONT", "CO_CLIFOR_PIACONT", {{"cod_piacont", "cod_piacont"}}},
      {"CO_ATTIVITA_CONT", "CO_CLIFOR_ESER",
       {{"cod_attivita_cont", "cod_attivita_cont"}, {"num_esercizio", "num_esercizio"}}},
      {"CO_ATTIVITA", "CO_CLIFOR_ESER", {{"cod_attivita", "cod_attivita_cont"}}}},
     // The group's and the intra-community kind follow their codes.
     {{"CO_CLIFOR", "ind_gruclifor"}, {"CO_CLIFOR", "ind_clifo_cee"}}},
    // A carrier whose vehicles the subject owns, the first of them the carrier's own plate.
    {"carrier",
     {masterdata::kVettori,
      {{"cod_vettore", kCarrier}, {"cod_propr", kSubject}},
      {{"CO_VETTORI", {{{"sig_targa", full()}}}},
       {"CO_VETTORI_MEZ", {{{"sig_targa", copy("CO_VETTORI.sig_targa")}}, {}, {}}}}},
     {kCarrier}},
};

uint64_t seedOf(const Kind& k) { return 0x6F72762D72740000ull + static_cast<uint64_t>(&k - kKinds); }

// The rows of one table, each column's stored value decoded, in key order.
using Row = std::map<std::string, std::optional<std::string>>;
using Snapshot = std::map<std::string, std::vector<Row>>;

// The tables of a record's list that one of the roads carries, the master first.
std::vector<std::string> tablesOf(const Kind& k, uint8_t road) {
    std::vector<std::string> out;
    for (const framework::RecordTable& t : k.plan.kind.record)
        if ((t.roads & road) != 0) out.emplace_back(t.name);
    return out;
}

// A command line of orvhost: the command and its files.
std::vector<std::string> args(const char* command, const std::vector<std::string>& files) {
    std::vector<std::string> out{command};
    out.insert(out.end(), files.begin(), files.end());
    return out;
}

bool isDerived(const Kind& k, const std::string& table, const std::string& column) {
    // A row that has a status names its table in cod_tabella; the subject
    // keeps the time of its last change.
    if (writtenBySave(column) || column == "cod_tabella" || (table == "CA_ANAGRAFICHE" && column == "dat_ult_modif"))
        return true;
    return std::any_of(k.derived.begin(), k.derived.end(),
                       [&](const Derived& d) { return table == d.table && column == d.column; });
}

// The canonical stored text of a generated value.
std::optional<std::string> canonical(const schema::Column& c, const std::optional<std::string>& v) {
    return v ? std::optional(schema::decode(c, schema::encode(c, *v))) : std::nullopt;
}

class RoundTrip : public HostSamples {
protected:
    void insertLookups(const Kind& k, const GeneratedRecord& g) {
        for (const Lookup& l : k.lookups) {
            std::set<std::vector<std::string>> seen;
            const schema::Table& t = schema::table(l.table);
            for (const RowValues& from : g.table(l.from)->rows) {
                std::vector<std::string> values;
                for (const auto& [column, source] : l.columns) values.push_back(from.at(source).value_or(""));
                if (!seen.insert(values).second) continue;
                std::string names, marks;
                std::vector<Variant> bound;
                for (size_t i = 0; i < l.columns.size(); ++i) {
                    names += (names.empty() ? "" : ", ") + std::string(l.columns[i].first);
                    marks += marks.empty() ? "?" : ", ?";
                    bound.emplace_back(schema::encode(*t.column(l.columns[i].first), values[i]));
                }
                raw().execute("INSERT INTO " + t.name + " (" + names + ") VALUES (" + marks + ")", bound);
            }
        }
    }
    // The rows of `table` that belong to the record of `k`: those holding its master key.
    std::vector<Row> read(const Kind& k, const std::string& table) {
        const schema::Table& t = schema::table(table);
        std::string list, where, order;
        std::vector<Variant> bound;
        for (const auto& c : t.columns) list += (list.empty() ? "" : ", ") + ("CAST(" + c.name + " AS TEXT)");
        const std::vector<std::string> masterKey = framework::words(k.plan.kind.record.front().key);
        for (const std::string& c : masterKey) {
            where += (where.empty() ? "" : " AND ") + c + " = ?";
            bound.emplace_back(schema::encode(*t.column(c), k.plan.fixed.at(c)));
        }
        if (table == "CA_ANAGRAFICHE_STO") where += std::string(" AND ") + kClosed;
        for (const auto& key : t.keys) order += (order.empty() ? "" : ", ") + key;
        auto rows = raw().query("SELECT " + list + " FROM " + t.name + " WHERE " + where + " ORDER BY " + order, bound);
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
    Snapshot snapshot(const Kind& k) {
        Snapshot out;
        for (const std::string& name : tablesOf(k, framework::kWholeRecord)) out[name] = read(k, name);
        return out;
    }
    // Every value the generated record carried is stored, but those its
    // save's rules make: the rows matched by the table's key.
    void expectStored(const Kind& k, const GeneratedRecord& g) {
        for (const GeneratedTable& gt : g.tables) {
            const schema::Table& t = schema::table(gt.name);
            const std::vector<Row> stored = read(k, gt.name);
            EXPECT_EQ(stored.size(), gt.rows.size()) << gt.name;
            for (const RowValues& want : gt.rows) {
                const auto same = std::find_if(stored.begin(), stored.end(), [&](const Row& r) {
                    return std::all_of(t.keys.begin(), t.keys.end(), [&](const std::string& key) {
                        return r.at(key) == canonical(*t.column(key), want.at(key));
                    });
                });
                if (same == stored.end()) {
                    ADD_FAILURE() << gt.name << ": no stored row has the key of a generated row";
                    continue;
                }
                for (const auto& [column, v] : want) {
                    if (isDerived(k, gt.name, column)) continue;
                    EXPECT_EQ(same->at(column), canonical(*t.column(column), v)) << "import: " << gt.name << "." << column;
                }
            }
        }
    }
    // Each record reads back as it was, table by table and column by column.
    void expectSame(const std::vector<Snapshot>& before, const std::string& step) {
        for (size_t i = 0; i < before.size(); ++i) {
            const Kind& k = kKinds[i];
            const Snapshot after = snapshot(k);
            for (const auto& [table, rowsBefore] : before[i]) {
                const std::vector<Row>& rowsAfter = after.at(table);
                ASSERT_EQ(rowsAfter.size(), rowsBefore.size()) << k.what << ", " << step << ": " << table;
                for (size_t r = 0; r < rowsBefore.size(); ++r)
                    for (const auto& [column, value] : rowsBefore[r]) {
                        if (writtenBySave(column) || (table == "CA_ANAGRAFICHE" && column == "dat_ult_modif")) continue;
                        EXPECT_EQ(rowsAfter[r].at(column), value)
                            << k.what << ", " << step << ": " << table << " row " << r << "." << column;
                    }
            }
        }
    }
    // Each file a call of orvhost names is reported with `word`.
    static void expectReported(const Outcome& o, const std::vector<std::string>& files, const std::string& word) {
        for (const std::string& f : files)
            EXPECT_NE((o.out + o.err).find(f + ":" + word), std::string::npos) << f << "\n" << o.out << o.err;
    }
    fs::path file(const std::string& name) { return fs::path(std::getenv("ORV_REGISTRY")).parent_path() / name; }
    std::string written(const std::string& name, const std::string& text) {
        const fs::path p = file(name);
        std::ofstream(p, std::ios::binary) << text;
        return p.string();
    }
};

TEST_P(RoundTrip, EveryColumnOfEveryRecordKindSurvivesExportDeleteAndImport) {
    // The generated records, imported as a user imports files.
    std::vector<GeneratedRecord> generated;
    std::vector<std::string> documents;
    for (const Kind& k : kKinds) {
        generated.push_back(generate(k.plan, seedOf(k)));
        insertLookups(k, generated.back());
        documents.push_back(written(std::string(k.what) + "-generated.xml", generated.back().document("UpdateInsert")));
    }
    // The documents carry every sort of value the round trip is about.
    std::set<std::string> sorts;
    for (const GeneratedRecord& g : generated)
        for (const GeneratedTable& t : g.tables) {
            if (t.rows.size() > 1) sorts.insert("several rows");
            for (const RowValues& row : t.rows)
                for (const auto& [column, v] : row) {
                    const schema::Column& c = *schema::table(t.name).column(column);
                    if (!v) sorts.insert("Null");
                    else if (v->empty()) sorts.insert("empty");
                    else if (c.kind == schema::Kind::Text && c.width > 1 &&
                             schema::charCount(*v) == static_cast<size_t>(c.width) &&
                             std::any_of(v->begin(), v->end(), [](char ch) { return (ch & 0x80) != 0; }))
                        sorts.insert("accented text at its width");
                    else if (*v == "0100-01-01 00:00:00" || *v == "9999-12-31 23:59:59")
                        sorts.insert(*v);
                }
        }
    EXPECT_EQ(sorts, (std::set<std::string>{"several rows", "Null", "empty", "accented text at its width",
                                            "0100-01-01 00:00:00", "9999-12-31 23:59:59"}));
    Outcome first = orvhost(args("import", documents));
    ASSERT_EQ(first.rc, 0) << first.out << first.err;
    EXPECT_EQ(first.out.find("non e' stato importato"), std::string::npos) << first.out;
    std::vector<Snapshot> before;
    for (size_t i = 0; i < generated.size(); ++i) {
        SCOPED_TRACE(kKinds[i].what);
        expectStored(kKinds[i], generated[i]);
        before.push_back(snapshot(kKinds[i]));
    }

    // Each record's export writes every table of its list, and no other.
    std::vector<std::string> exports, deletes;
    std::vector<std::string> exported;
    for (size_t i = 0; i < std::size(kKinds); ++i) {
        const Kind& k = kKinds[i];
        SCOPED_TRACE(k.what);
        std::vector<std::string> line{"export", std::string(k.plan.kind.progId)};
        for (const char* v : k.key) line.emplace_back(v);
        Outcome e = orvhost(line);
        ASSERT_EQ(e.rc, 0) << e.err;
        Ref<xml::DomDocument> doc = xml::DomDocument::create();
        ASSERT_TRUE(doc->loadXML(e.out, xml::kRecordDocumentLimits)) << e.out;
        std::map<std::string, int> elements;
        for (const xml::Node& n : doc->firstChild().childNodes())
            if (n.nodeType() == xml::NodeType::Element) ++elements[n.nodeName()];
        const std::vector<std::string> tables = tablesOf(k, framework::kExport);
        for (const auto& [name, count] : elements)
            EXPECT_NE(std::find(tables.begin(), tables.end(), name), tables.end()) << name;
        // The subject's history adds its open period to the closed ones.
        for (const auto& [table, rows] : before[i])
            EXPECT_EQ(elements[table], static_cast<int>(rows.size()) + (table == "CA_ANAGRAFICHE_STO" ? 1 : 0))
                << table;
        exported.push_back(e.out);
        exports.push_back(written(std::string(k.what) + ".xml", e.out));
    }
    deletes.assign(exports.rbegin(), exports.rend());

    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE("round " + std::to_string(round));
        Outcome d = orvhost(args("delete", deletes));
        ASSERT_EQ(d.rc, 0) << d.out << d.err;
        for (const Kind& k : kKinds)
            for (const std::string& name : tablesOf(k, framework::kDelete))
                EXPECT_EQ(read(k, name).size(), 0u) << k.what << ": " << name;
        Outcome i = orvhost(args("import", exports));
        ASSERT_EQ(i.rc, 0) << i.out << i.err;
        EXPECT_EQ(i.out.find("non e' stato importato"), std::string::npos) << i.out;
        EXPECT_EQ(rows("CA_ANAGRAFICHE_STO", "cod_anagra = '000777' AND NOT " + std::string(kClosed)), 1)
            << "the save's own open period";
        expectSame(before, "export, delete, import");
    }

    // The exports imported again over the records, twice each as Update, as
    // UpdateInsert and as an Insert, which is refused and changes nothing.
    std::vector<std::string> again, saved, refused;
    for (int round = 1; round <= 2; ++round)
        for (const char* operation : {"Update", "UpdateInsert", "Insert"})
            for (size_t i = 0; i < exported.size(); ++i) {
                std::string doc = exported[i];
                const std::string from = "operation=\"UpdateInsert\"";
                if (const size_t at = doc.find(from); at != std::string::npos)
                    doc.replace(at, from.size(), "operation=\"" + std::string(operation) + "\"");
                const std::string name = std::string(kKinds[i].what) + "-" + operation + "-" + std::to_string(round);
                again.push_back(written(name + ".xml", doc));
                (std::string(operation) == "Insert" ? refused : saved).push_back(again.back());
            }
    Outcome u = orvhost(args("import", again));
    EXPECT_EQ(u.rc, 1) << u.out << u.err;
    expectReported(u, saved, " IMPORTATO");
    expectReported(u, refused, " NON IMPORTATO");
    expectSame(before, "Update, UpdateInsert, Insert over the record");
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
