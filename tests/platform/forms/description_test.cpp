// The test form's description and change feed, and the front end's input in
// the same terms: bad input is refused with the form unchanged, and the
// description is stable and round-trips through `orvhost form` input lines.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/form_session.h"
#include "tests/platform/forms/test_form_fixture.h"
#include "tests/support/paths.h"

namespace orv::forms {
namespace {

using ::testing::HasSubstr;

using Description = TestForm;

std::string readFile(const std::filesystem::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs `orvhost form PROGID` with `lines` on its standard input; gives its exit status and output lines.
std::pair<int, std::vector<std::string>> orvhostForm(const std::vector<std::string>& lines) {
    namespace fs = std::filesystem;
    fs::path dir = fs::path(std::getenv("ORV_REGISTRY")).parent_path();
    fs::path in = dir / "form.in", out = dir / "form.out", err = dir / "form.err";
    {
        std::ofstream f(in);
        for (const auto& l : lines) f << l << "\n";
    }
    std::string exe = test::orvhostPath().string();
    pid_t pid = ::fork();
    if (pid == 0) {
        int i = ::open(in.c_str(), O_RDONLY);
        int o = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ::dup2(i, 0);
        ::dup2(o, 1);
        ::dup2(e, 2);
        ::execl(exe.c_str(), exe.c_str(), "form", "ORVTest.frmProva", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    std::vector<std::string> output;
    std::istringstream s(readFile(out));
    for (std::string l; std::getline(s, l);) output.push_back(l);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : -1, output};
}

TEST_F(Description, TheDescriptionIsStableAndParsesBackToTheSameText) {
    std::string text = form->describe().dump();
    EXPECT_EQ(form->describe().dump(), text);
    EXPECT_EQ(Json::parse(text).dump(), text);
    EXPECT_EQ(text + "\n", readFile(orv::test::sourceDir() / "tests/platform/forms/frmProva.json"));
}

TEST_F(Description, TheFeedNamesWhatChangedAndNothingElse) {
    FormSession session(form);
    Json r = Json::parse(session.line(R"({"input":"text","control":"txtNome","value":"Rossi"})"));
    EXPECT_EQ(r.dump(),
              R"({"ok":true,"changes":[{"form":{"activeControl":"txtNome"}},)"
              R"({"control":"txtNome","set":{"focus":true,"text":"Rossi"}}]})");
    r = Json::parse(session.line(R"({"input":"tab","control":"tabSchede","value":1})"));
    const auto& list = r.get("changes")->asArray();
    std::vector<std::string> names;
    for (const Json& e : list)
        if (const Json* c = e.get("control")) names.push_back(c->asString());
    // The tab control took the focus and its page changed, the controls of
    // both pages changed their availability, and the code field took its
    // value from the dependency that leaving txtNome ran.
    EXPECT_THAT(names, ::testing::ElementsAre("tabSchede", "fraDati", "lblNome", "txtNome", "txtCodice", "cboTipo",
                                              "fraOpzioni", "chkAttivo"));
    EXPECT_EQ(form->control<TextBox>("txtCodice").text(), "ROS");
}

TEST_F(Description, BadInputIsRefusedWithTheFormUnchanged) {
    input("tab", "tabSchede", Variant(0));
    struct Case {
        const char* line;
        const char* why;
    };
    const Case cases[] = {
        {R"({"input":"text","control":"txtNessuno","value":"x"})", "no control named \"txtNessuno\""},
        {R"({"input":"text","control":"txtNome","value":"123456789012345678901"})", "longer than 20"},
        {R"({"input":"choose","control":"cboTipo","value":2})", "has no item 2"},
        {R"({"input":"choose","control":"cboTipo","value":"uno"})", "a number is needed"},
        {R"({"input":"tick","control":"chkAttivo","value":1})", "chkAttivo is hidden"},
        {R"({"input":"tab","control":"tabSchede","value":5})", "has no page 5"},
        {R"({"input":"text","control":"cboTipo","value":"x"})", "not a text box"},
        {R"({"input":"tool","band":"tlbStandard","tool":"mnuNonCe"})", "no tool \"mnuNonCe\""},
        {R"({"input":"tool","band":"tlbProgCorrelati","tool":"CorClienti"})", "CorClienti is disabled"},
        {R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuQuery","value":7})", "no item 7"},
        {R"({"input":"answer","value":6})", "no message box is open"},
        {R"({"input":"salta"})", "unknown input \"salta\""},
        {R"({"input":"text","control":"txtNome","colore":"rosso"})", "unknown key \"colore\""},
        {R"({"input":"text")", "JSON"},
    };
    for (const Case& c : cases) {
        FormSession session(form);
        std::string before = form->describe().dump();
        Json r = Json::parse(session.line(c.line));
        EXPECT_FALSE(r.get("ok")->asBool()) << c.line;
        EXPECT_THAT(r.get("error")->asString(), HasSubstr(c.why)) << c.line;
        EXPECT_EQ(form->describe().dump(), before) << c.line;
    }
    EXPECT_TRUE(log().empty());
    // A disabled frame: its text box refuses input whatever its own Enabled says.
    input("tab", "tabSchede", Variant(1));
    input("tick", "chkAttivo", Variant(0));
    input("tab", "tabSchede", Variant(0));
    FormSession session(form);
    Json r = Json::parse(session.line(R"({"input":"text","control":"txtNome","value":"x"})"));
    EXPECT_THAT(r.get("error")->asString(), HasSubstr("txtNome is disabled"));
}

TEST_F(Description, OrvhostFormPrintsTheDescriptionAndAnswersEachLineAsTheModelDoes) {
    const std::vector<std::string> lines = {
        R"({"input":"text","control":"txtNome","value":"Rossi"})",
        R"({"input":"focus","control":"cboTipo"})",
        R"({"input":"choose","control":"cboTipo","value":1})",
        R"({"input":"toolChoose","band":"tlbStandard","tool":"mnuQuery","value":1})",
        R"({"input":"text","control":"txtNessuno","value":"x"})",
        R"({"input":"tool","band":"tlbStandard","tool":"mnuLancia"})",
        R"({"input":"text","control":"txtCodice","value":"x"})",  // refused: the question is open
        R"({"input":"answer","value":3})",                          // refused: not a button
        R"({"input":"answer","value":7})",
        R"({"input":"describe"})",
        R"({"input":"close"})",
        R"({"input":"answer","value":6})",
    };
    auto [rc, out] = orvhostForm(lines);
    // The same lines in this process give the same answers.
    FormSession session(form);
    std::vector<std::string> expected{form->describe().dump()};
    size_t next = 0;
    session.respondWith(
        [&](std::string& l) {
            if (next >= lines.size()) return false;
            l = lines[next++];
            return true;
        },
        [&](const std::string& l) { expected.push_back(l); });
    while (next < lines.size() && form->loaded()) expected.push_back(session.line(lines[next++]));
    answers().setResponder({});
    EXPECT_EQ(out, expected);
    EXPECT_EQ(rc, 0);  // closed as asked, though a control did not exist and two lines were refused while the box was open
    EXPECT_FALSE(form->loaded());
    EXPECT_THAT(log(), ::testing::Contains("mnuLancia answered 7"));
    EXPECT_THAT(log(), ::testing::Contains("Salva"));
    // The description printed after "describe" is the model's own, and it parses back whole.
    auto described = std::find_if(out.begin() + 1, out.end(), [](const std::string& l) { return l.starts_with("{\"form\""); });
    ASSERT_NE(described, out.end());
    EXPECT_EQ(Json::parse(*described).dump(), *described);
}

}  // namespace
}  // namespace orv::forms
