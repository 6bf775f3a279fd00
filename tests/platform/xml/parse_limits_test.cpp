// The bounds on the tree a load builds: a document past its node or depth
// bound is refused before its tree is built, in about the memory of its text;
// one within them loads as before.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

#include "platform/xml/dom_document.h"

namespace orv::xml {
namespace {

std::string repeated(const std::string& open, const std::string& close, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += open;
    for (int i = 0; i < n; ++i) s += close;
    return s;
}

std::string attributes(int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " x" + std::to_string(i) + "=\"\"";
    return s;
}

TEST(ParseLimits, DocumentsPastTheirBoundsAreRefusedAndOthersLoad) {
    const ParseLimits small{100, 8};
    struct Case {
        const char* what;
        std::string text;
        ParseLimits limits;
        bool loads;
    } cases[] = {
        {"within both bounds", "<r>" + repeated("<a/>", "", 50) + "</r>", small, true},
        {"one element too many", "<r>" + repeated("<a/>", "", 100) + "</r>", small, false},
        {"attributes count as nodes", "<r><b" + attributes(100) + "/></r>", small, false},
        {"as deep as allowed", repeated("<a>", "</a>", 8), small, true},
        {"one level too deep", repeated("<a>", "</a>", 9), small, false},
        {"a record document of many empty elements", "<Record>" + repeated("<c/>", "", 60000) + "</Record>",
         kRecordDocumentLimits, false},
        {"the same within the general bound", "<Record>" + repeated("<c/>", "", 60000) + "</Record>", ParseLimits{},
         true},
    };
    for (const Case& c : cases) {
        auto doc = DomDocument::create();
        EXPECT_EQ(doc->loadXML(c.text, c.limits), c.loads) << c.what << ": " << doc->parseError().reason;
        if (!c.loads) {
            EXPECT_EQ(doc->parseError().errorCode, kParseTooComplex) << c.what;
            EXPECT_TRUE(doc->documentElement().isNothing()) << c.what;
        }
    }
}

// The peak memory of a load of 100,000 empty elements past the record bound,
// in a child process of its own, stays within a small multiple of the text.
TEST(ParseLimits, ARefusedHugeDocumentCostsAboutItsOwnSize) {
    const std::string text = "<Record>" + repeated("<des_note/>", "", 100000) + "</Record>";
    auto peakKiB = [&](bool load) {
        pid_t pid = ::fork();
        if (pid == 0) {
            std::string copy = text;  // both children hold the text once
            // and have loaded a small document, so the parser's own start-up counts in both
            DomDocument::create()->loadXML("<Record/>", kRecordDocumentLimits);
            bool refused = true;
            if (load) refused = !DomDocument::create()->loadXML(copy, kRecordDocumentLimits);
            ::_exit(refused ? 0 : 1);
        }
        int status = 0;
        rusage usage{};
        ::wait4(pid, &status, 0, &usage);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the document was not refused";
        return usage.ru_maxrss;
    };
    const long base = peakKiB(false), loaded = peakKiB(true);
    EXPECT_LT((loaded - base) * 1024, static_cast<long>(4 * text.size()))
        << loaded << " KiB against " << base << " KiB for " << text.size() << " bytes";
}

}  // namespace
}  // namespace orv::xml
