// The bounds a text keeps before it is parsed: a document past its depth, the
// attributes or the namespace declarations of an element (its own markup, its
// entities' and its declared defaults) is refused in Italian before any tree
// is built, in about the memory of its text; one within them loads as before.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <utility>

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

std::string declarations(const std::string& prefix, int n) {
    std::string s;
    for (int i = 0; i < n; ++i) s += " xmlns:" + prefix + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"";
    return s;
}

TEST(ParseLimits, DocumentsPastTheirBoundsAreRefusedAndOthersLoad) {
    const ParseLimits small{8, 100, 4};
    struct Case {
        const char* what;
        std::string text;
        ParseLimits limits;
        const char* refusal;  // part of the refusal; nullptr when the document loads
        int line = 0;
    } cases[] = {
        {"within every bound", "<r" + attributes(96) + declarations("p", 4) + ">" + repeated("<a>", "</a>", 7) + "</r>",
         small, nullptr},
        {"one attribute too many", "<r>\n<b" + attributes(101) + "/></r>", small,
         "l'elemento <b> ha più di 100 attributi, il limite di questo documento", 2},
        {"one level too deep", repeated("<a>", "</a>", 9), small, "l'elemento <a> è annidato oltre 8 livelli", 1},
        {"declarations of the ancestors count", "<r" + declarations("p", 3) + "><s" + declarations("q", 2) + "/></r>",
         small, "all'elemento <s> valgono più di 4 dichiarazioni di namespace (sue e dei suoi antenati)", 1},
        {"a closed element's declarations are out of force",
         "<r" + declarations("p", 3) + "><s" + declarations("q", 1) + "/><t" + declarations("q", 1) + "/></r>", small,
         nullptr},
        {"'=' and '>' inside values, comments, sections and declarations are no markup",
         "<!DOCTYPE r [<!-- <x a=1 b=2> --><!ENTITY e \"a > b = c\">]><r v=\"" + std::string(200, '=') + ">\">" +
             "<!--" + attributes(200) + "--><![CDATA[<b" + attributes(200) + ">]]><?p" + attributes(200) + "?></r>",
         small, nullptr},
        {"an entity's markup is held to the same bounds",
         "<!DOCTYPE r [<!ENTITY e '<b" + attributes(101) + "/>'>]><r>&e;</r>", small,
         "l'entità 'e' contiene un elemento oltre i limiti: l'elemento <b> ha più di 100 attributi"},
        {"also when its markup is spelt by character references",
         "<!DOCTYPE r [<!ENTITY e '&#60;b" + attributes(101) + "/>'>]><r>&e;</r>", small, "l'entità 'e'"},
        {"attribute defaults the document declares count for their element",
         "<!DOCTYPE r [<!ATTLIST r" + [] {
             std::string s;
             for (int i = 0; i < 101; ++i) s += " d" + std::to_string(i) + " CDATA \"x\"";
             return s;
         }() + ">]><r/>",
         small, "più di 100 attributi predefiniti"},
        {"a record document of many elements loads", "<Record>" + repeated("<c/>", "", 60000) + "</Record>",
         kRecordDocumentLimits, nullptr},
        {"a record's element with attributes past its bound", "<Record" + attributes(257) + "/>",
         kRecordDocumentLimits, "più di 256 attributi"},
    };
    for (const Case& c : cases) {
        auto doc = DomDocument::create();
        EXPECT_EQ(doc->loadXML(c.text, c.limits), c.refusal == nullptr) << c.what << ": " << doc->parseError().reason;
        if (!c.refusal) continue;
        EXPECT_EQ(doc->parseError().errorCode, kParseTooComplex) << c.what;
        EXPECT_NE(doc->parseError().reason.find(c.refusal), std::string::npos) << c.what << ": "
                                                                              << doc->parseError().reason;
        if (c.line) {
            EXPECT_EQ(doc->parseError().line, c.line) << c.what;
        }
        EXPECT_TRUE(doc->documentElement().isNothing()) << c.what;
    }
}

// A file in UTF-16 is counted in its own characters.
TEST(ParseLimits, AFileInUtf16IsHeldToTheSameBounds) {
    auto utf16 = [](const std::string& ascii) {
        std::string out = "\xFF\xFE";
        for (char ch : ascii) out += std::string{ch, '\0'};
        return out;
    };
    char dirName[] = "/tmp/orv-limits-XXXXXX";
    ASSERT_NE(::mkdtemp(dirName), nullptr);
    const std::string path = std::string(dirName) + "/d.xml";
    for (const auto& [attrs, loads] : {std::pair{256, true}, std::pair{257, false}}) {
        {
            FILE* f = std::fopen(path.c_str(), "wb");
            const std::string text = utf16("<Record" + attributes(attrs) + "/>");
            std::fwrite(text.data(), 1, text.size(), f);
            std::fclose(f);
        }
        auto doc = DomDocument::create();
        EXPECT_EQ(doc->load(path, kRecordDocumentLimits), loads) << attrs << ": " << doc->parseError().reason;
    }
    std::remove(path.c_str());
    ::rmdir(dirName);
}

// An element of 2,000,000 attributes (25 MB, which the parser alone would
// take minutes over) is refused before the parse: the peak memory of the
// load, in a child process of its own, stays within a small multiple of the text.
TEST(ParseLimits, AnAttributeFloodIsRefusedInAboutTheMemoryOfItsText) {
    const std::string text = "<Record" + attributes(2000000) + "/>";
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
