// The names the project's documents (README.md and docs/*.md) write in
// backticks against the catalogue: a word written like a table
// (`CO_CLIFOR_BANCHE`) is a table, a view or a reference of the catalogue,
// a word written like a column (`flg_banca_princ`) is a column of some
// table, and `TABLE.column` is a column of that table. Settings (ORV_…,
// XDG_…) and the few names that look like columns but are something else,
// each listed below with what it is, are let through.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "suite/schema/catalogue.h"
#include "tests/support/paths.h"

namespace orv::schema {
namespace {

namespace fs = std::filesystem;

// Words written like columns that are not columns of the database.
struct NotAColumn {
    std::string_view name, what;
};
constexpr NotAColumn kNotColumns[] = {
    {"flg_flag", "the selection column of the companies' grid of a multi-company run"},
    {"flg_utilita_cont", "a company utility's flag, a key of the job's controls"},
    {"flg_utilita_cont_chiusi", "a company utility's flag, a key of the job's controls"},
};

// The beginnings of the column names of the catalogue (cod_, des_, flg_, …).
const std::regex kColumn(R"(^(cod|des|flg|ind|num|dat|val|prg|sig|cdn|qta|perc|guid|cap|imp)_[A-Za-z0-9_]+$)");
const std::regex kTable(R"(^[A-Z]{2,3}_[A-Z0-9_]+$)");
const std::regex kQualified(R"(^([A-Z]{2,3}_[A-Z0-9_]+)\.([A-Za-z][A-Za-z0-9_]*)$)");

std::string text(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// Every word of every backtick span of `doc` that names something the catalogue should know,
// each with what is wrong with it ("" when nothing is).
std::vector<std::string> unknownNames(const std::string& doc) {
    std::vector<std::string> wrong;
    const std::regex span("`([^`\n]+)`"), word(R"([A-Za-z][A-Za-z0-9_]*(?:\.[A-Za-z][A-Za-z0-9_]*)?)");
    std::set<std::string> seen;
    for (auto s = std::sregex_iterator(doc.begin(), doc.end(), span); s != std::sregex_iterator(); ++s) {
        const std::string inside = (*s)[1];
        for (auto w = std::sregex_iterator(inside.begin(), inside.end(), word); w != std::sregex_iterator(); ++w) {
            const std::string name = w->str();
            if (!seen.insert(name).second) continue;
            std::smatch m;
            if (std::regex_match(name, m, kQualified)) {
                const Table* t = findTable(m[1].str());
                if (!t) wrong.push_back(name + ": no table " + m[1].str());
                else if (!t->column(m[2].str()))
                    wrong.push_back(name + ": " + m[1].str() + " has no column " + m[2].str());
            } else if (std::regex_match(name, kTable)) {
                if (name.starts_with("ORV_") || name.starts_with("XDG_")) continue;
                if (!findTable(name) && !findReference(name)) wrong.push_back(name + ": no table, view or reference");
            } else if (std::regex_match(name, kColumn)) {
                if (canonicalColumn(name)) continue;
                if (std::ranges::any_of(kNotColumns, [&](const NotAColumn& n) { return n.name == name; })) continue;
                wrong.push_back(name + ": no table has this column");
            }
        }
    }
    return wrong;
}

TEST(DocumentNames, EveryTableAndColumnTheDocumentsNameIsInTheCatalogue) {
    std::vector<fs::path> docs{orv::test::sourceDir() / "README.md"};
    for (const auto& e : fs::directory_iterator(orv::test::sourceDir() / "docs"))
        if (e.path().extension() == ".md") docs.push_back(e.path());
    ASSERT_GE(docs.size(), 3u);
    for (const fs::path& d : docs) {
        SCOPED_TRACE(d.filename().string());
        EXPECT_EQ(unknownNames(text(d)), std::vector<std::string>{});
    }
}

// The check itself finds a wrong name of each kind, and lets the right ones through.
TEST(DocumentNames, TheCheckFindsAWrongNameOfEachKind) {
    EXPECT_EQ(unknownNames("the main bank (`flg_principale`) of `CO_CLIFOR_BANCHE`, `CO_CLIFOR_BANCA`, "
                           "`CO_CLIFOR_BANCHE.flg_default`, `CA_SEDI.cod_vettore`; `ORV_DATABASE`, `flg_flag`, "
                           "`CA_SEDI_FK1`, `flg_banca_princ`"),
              (std::vector<std::string>{"flg_principale: no table has this column",
                                        "CO_CLIFOR_BANCA: no table, view or reference",
                                        "CA_SEDI.cod_vettore: CA_SEDI has no column cod_vettore"}));
}

}  // namespace
}  // namespace orv::schema
