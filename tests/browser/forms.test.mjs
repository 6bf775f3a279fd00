// The display page in headless Chromium: orvhost serve on a fresh company
// database (SQLite, or with ORV_TEST_ENGINE=postgresql a schema of its own on
// the server of ORV_TEST_PG_URI) whose menu holds the test form, driven as a person would,
// once with a fresh installation's modules and once with every module on in a
// multi-company session.
// Each form is one case of `forms` below: its sub-item, its ProgID and the
// steps that drive it; the token checks run once for the server.
//   ORV_BUILD_DIR  the build folder (bin/orvhost, lib/)   CHROMIUM  the browser (default: chromium on PATH)
// Exit status 77 (skipped) only when no Chromium is installed.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync } from "node:fs";
import path from "node:path";
import { startServer, build, GUARD } from "./serve.mjs";

function which(name) {
  try {
    return execFileSync("sh", ["-c", `command -v ${name}`], { encoding: "utf8" }).trim();
  } catch {
    return "";
  }
}
const browserPath = process.env.CHROMIUM || which("chromium") || which("chromium-browser");
if (!browserPath || !existsSync(browserPath)) {
  console.log("browser tests skipped: Chromium is not installed (apt-get install chromium; scripts/test does)");
  process.exit(77);
}
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  console.error("browser tests: playwright-core is missing: run npm ci in tests/browser (scripts/test does)");
  process.exit(1);
}
// Each form's screenshot, kept for a person to look at (a folder per engine).
const shots = path.join(build, process.env.ORV_TEST_ENGINE === "postgresql" ? "browser-screenshots-postgresql"
                                                                            : "browser-screenshots");

const WAIT = GUARD;
const user = "browser";

// The module sets every form is drawn and driven with: a fresh installation's
// (none), and every module a form or page depends on; the second also takes
// the VAT cases marked for it.
const moduleSets = [
  { name: "default modules", modules: null },
  { name: "every module, multi-company session", multiCompany: true, modules: ["REGIVA", "RSM", "REGIVAMARG", "REGIVAVIAG", "GEVE", "COM3000", "ACQUISTI", "PREVEN",
                                    "IMPEGNI", "ORDINI", "COGE", "COGES", "COMAG", "COMMESSE", "ESIGIP", "CONTRIBUTI", "CRM",
                                    "FIDELITY", "PARTITE", "SCADENZE", "PROVVI", "VARIANTI", "MAGDEP"].join("|") },
];

// The forms the page is tested on. A case names its sub-item (seeded into
// SY_SUBVOCE with the read right for the test's user) and drives the form.
const forms = [
  {
    code: "PROVA",
    caption: "Prova del display",
    progId: "ORVTest.frmProva",
    async drive(page) {
      const form = page.locator("#form-frmProva");
      await form.waitFor({ timeout: WAIT });
      await assertText(page.locator("#form-frmProva .caption"), "Prova");
      await assertText(page.locator('[data-name="staBarra"] span').first(), "Pronto");
      await assertText(page.locator('[data-name="fraDati"] .legend'), "Dati");

      // A text and its dependant: the code follows the name once the focus moves on.
      await page.fill('[data-control="txtNome"]', "Rossi");
      await page.click('[data-control="txtCodice"]');
      await page.waitForFunction(() => document.querySelector('[data-control="txtCodice"]').value === "ROS",
                                 null, { timeout: WAIT });
      assert.equal(await page.inputValue('[data-control="txtNome"]'), "Rossi");

      // The other tab page, and a tick that disables the first page's frame.
      await page.click('[data-name="tabSchede"] .tabs button:has-text("Opzioni")');
      const tick = page.locator('[data-control="chkAttivo"]');
      await tick.waitFor({ state: "visible", timeout: WAIT });
      assert.equal(await tick.isChecked(), true);
      await tick.click();
      await page.waitForFunction(() => !document.querySelector('[data-control="chkAttivo"]').checked, null,
                                 { timeout: WAIT });
      await page.click('[data-name="tabSchede"] .tabs button:has-text("Generale")');
      await page.waitForFunction(() => document.querySelector('[data-control="txtNome"]').disabled, null,
                                 { timeout: WAIT });

      // A toolbar tool whose question is answered in the page.
      await page.click('[data-tool="mnuLancia"]');
      await assertText(page.locator("#box .text"), "Confermi il lancio?");
      await page.click('#box [data-answer="6"]');
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });

      // Closing asks about the unsaved changes; "No" closes the form.
      await page.click('[data-control="cmdChiudi"]');
      await assertText(page.locator("#box .text"), "Salvare le modifiche?");
      await page.click('#box [data-answer="7"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The VAT-code maintenance: the schema seeds its sub-item and orvhost init grants it.
    code: "CAGSIVA",
    caption: "Codici IVA",
    progId: "ORVURIva.clsUrIva",
    form: "frmURIva",
    async drive(page) {
      const form = page.locator("#form-frmURIva");
      await form.waitFor({ timeout: WAIT });
      const vat = (column, code = "B22") => sql(`SELECT ${column} FROM CA_IVA WHERE cod_iva = '${code}'`).trim();

      // A new code saved from the toolbar reaches the database.
      await page.fill('[data-control="txtcod_iva"]', "B22");
      await page.fill('[data-control="txtdes_iva"]', "Iva dal browser");
      // Leaving the rate sends the focus on to the deductible share: the page
      // follows, and what is typed afterwards in another field is taken.
      await page.fill('[data-control="txtprc_iva"]', "22");
      await page.click('[data-control="txtdes_iva"]');
      await page.waitForFunction(() => document.activeElement.dataset.control === "txtprc_indetraibile", null,
                                 { timeout: WAIT });
      await page.fill('[data-control="txtdes_iva"]', "Iva dal browser al 22");
      await page.click('[data-control="txtcod_iva"]');
      await page.click('[data-tool="mnuSalva"]');
      await waitFor(() => vat("des_iva") === "Iva dal browser al 22", "the new VAT code is saved");
      assert.equal(Number(vat("prc_iva")), 22);

      // A second code whose deductible code is looked up: the row chosen in
      // the list with Enter fills the field and its description, and is saved.
      await page.click('[data-tool="mnuNuovo"]');
      await page.waitForFunction(() => document.querySelector('[data-control="txtcod_iva"]').value === "", null,
                                 { timeout: WAIT });
      await page.fill('[data-control="txtcod_iva"]', "B23");
      await page.fill('[data-control="txtdes_iva"]', "Iva con detraibile");
      await page.click('[data-name="txtcod_iva_detr"] .lookup');
      const list = page.locator("#box .list");
      await list.waitFor({ timeout: WAIT });
      const rows = await list.locator("option").allTextContents();
      // The list is titled with the table's caption and gives each code its description.
      await assertText(page.locator("#box .caption"), "Ricerca: Codici IVA");
      assert.ok(rows.includes("B22 - Iva dal browser al 22"), rows.join(" | "));
      await list.selectOption({ index: rows.findIndex((r) => r.includes("B22")) });
      await page.keyboard.press("Enter");
      await page.waitForFunction(() => document.querySelector('[data-control="txtcod_iva_detr"]').value === "B22" &&
                                       document.querySelector('[data-control="txtdes_iva_detr"]').value !== "",
                                 null, { timeout: WAIT });
      // The code shows whole in its box, the lookup button beside it.
      assert.deepEqual(await page.evaluate(layoutProblems), []);
      await page.click('[data-control="txtdes_iva"]');
      await page.click('[data-tool="mnuSalva"]');
      await waitFor(() => sql("SELECT cod_iva_detr FROM CA_IVA WHERE cod_iva = 'B23'").trim() === "B22",
                    "the looked-up code is saved");

      // A command that cannot do here what its caption says tells the person so.
      await page.click('[data-tool="mnuGuidaInLinea"]');
      await assertText(page.locator("#notice.info"), "Guida in linea: funzione non disponibile in questa installazione.");

      // Deleting asks first: Escape answers "No" and keeps the row, Enter the
      // default "Yes" and removes it.
      await page.click('[data-tool="mnuElimina"]');
      await page.locator("#box .text").waitFor({ timeout: WAIT });
      await page.keyboard.press("Escape");
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });
      assert.equal(vat("count(*)", "B23"), "1");
      await page.click('[data-tool="mnuElimina"]');
      await page.locator("#box .text").waitFor({ timeout: WAIT });
      await page.keyboard.press("Enter");
      await waitFor(() => vat("count(*)", "B23") === "0", "the VAT code is deleted");
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });

      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The company utilities, seeded and granted like the VAT codes: a ticked
    // utility run from the toolbar calls its stored procedure, which the
    // stand-in records in SY_TRACE.
    code: "UTILAZI",
    caption: "Utilità Azienda",
    progId: "ORVURUtilitaAzi.clsUrUtilitaAzi",
    form: "frmUrUtilitaAzi",
    async drive(page) {
      const form = page.locator("#form-frmUrUtilitaAzi");
      await form.waitFor({ timeout: WAIT });
      const box = page.locator('[data-control="chkflg_utilita_fatt"]');
      await box.click();
      await page.waitForFunction(() => document.querySelector('[data-control="chkflg_utilita_fatt"]').checked, null,
                                 { timeout: WAIT });
      await page.click('[data-tool="mnuElabora"]');
      await waitFor(() => sql("SELECT des_trace FROM SY_TRACE").includes("P_CG_RICOS_FATTURATO("),
                    "the ticked utility runs its procedure");
      // The run says it ended, and which utilities ran, in the notice line and the status bar.
      const ended = "Elaborazione terminata: Utilita' eseguite: Ricos. Fatturato Clienti/Fornitori";
      await assertText(page.locator("#notice.info"), ended);
      await assertText(page.locator('[data-name="staBarraStato"]'), ended);
      // The window has no grid: its grid menu offers its commands disabled.
      for (const t of ["expXLS", "expCSV", "mnuConfLayoutCom", "mnuInserisciRiga"])
        assert.equal(await page.locator(`[data-tool="${t}"]`).isDisabled(), true, t);
      // A scheduled run whose time is in the past is refused in a box under the window's caption,
      // saying the form the time takes; the notice line and the status bar say the run did not end.
      await page.selectOption('[data-tool="mnuModoEsecuzione"]', { label: "Pianificata" });
      await clickUntil(page, () => page.click('[data-tool="mnuElabora"]'),
                       (ms) => page.locator("#box-field").waitFor({ timeout: ms }).then(() => true, () => false),
                       "the scheduled run asks when");
      await page.fill("#box-field", "2000-01-01 10:00");
      await page.keyboard.press("Enter");
      await assertText(page.locator("#box .text"), "e' gia' passata: indicarne una futura nella forma aaaa-mm-gg hh:mm");
      await assertText(page.locator("#box .caption"), "Utilità Azienda");
      await page.click('#box [data-answer="1"]');
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });
      await assertText(page.locator('[data-name="staBarraStato"]'), "Elaborazione interrotta:");
      // A scheduled run asks when, on an empty field that shows the form of a date and time.
      await page.selectOption('[data-tool="mnuModoEsecuzione"]', { label: "Pianificata" });
      await clickUntil(page, () => page.click('[data-tool="mnuElabora"]'),
                       (ms) => page.locator("#box .caption").waitFor({ timeout: ms }).then(() => true, () => false),
                       "the scheduled run asks when");
      await assertText(page.locator("#box .caption"), "Pianificazione");
      await assertText(page.locator("#box .field-label"), "Data e ora di esecuzione");
      assert.equal(await page.inputValue("#box-field"), "");
      assert.equal(await page.getAttribute("#box-field", "placeholder"), "aaaa-mm-gg hh:mm");
      await page.keyboard.press("Escape");
      await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });
      await page.selectOption('[data-tool="mnuModoEsecuzione"]', { label: "Immediata" });
      // The "?" menu's about box is not available here, and says so.
      await menuNotice(page, "mnbHelp", "miHAbout", "Informazioni su: funzione non disponibile in questa installazione.");
      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The income-data transfer, seeded and granted like the company utilities:
    // it opens from the menu on its tax period and closes from the toolbar.
    code: "TFREDDITI",
    caption: "Trasferimento dati redditi",
    progId: "ORVURTfRedditi.clsUrTfRedditi",
    form: "frmUrTfRedditi",
    async drive(page) {
      const form = page.locator("#form-frmUrTfRedditi");
      await form.waitFor({ timeout: WAIT });
      await page.locator('[data-tool="mnuChiudi"]').waitFor({ timeout: WAIT });
      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
  {
    // The VAT giro posting, seeded and granted like the company utilities: it
    // opens from the menu with its caption and closes from the toolbar.
    code: "CGGENGIROIVA",
    caption: "Contabilizzazione giroconti liquid. IVA",
    progId: "ORVURGenGiroIva.clsUrGenGiroIva",
    kind: "C",
    form: "frmUrGenGiroIva",
    async drive(page, set) {
      const form = page.locator("#form-frmUrGenGiroIva");
      await form.waitFor({ timeout: WAIT });
      await assertText(page.locator("#form-frmUrGenGiroIva > .caption"), this.caption.trim());
      // The select buttons of the company page carry their tool tips.
      for (const [name, tip] of [["cmdSelect", "Seleziona tutti gli archivi"], ["cmdDeselect", "Deseleziona tutti gli archivi"]])
        assert.equal(await page.getAttribute(`[data-name="${name}"]`, "title"), tip);

      // The company page: the grid's columns under their captions, the range's lookup
      // titled and described, the chosen code whole in its box.
      const companies = page.locator('[data-name="tabStampaElab"] .tabs button:visible', { hasText: "Multi azienda" });
      assert.equal(await companies.count(), set.multiCompany ? 1 : 0, "the company page is shown in a multi-company session");
      if (set.multiCompany) {
        await companies.click();
        const heads = await page.locator('[data-name="cvdetMultiAzi"] th').allTextContents();
        assert.deepEqual(heads.slice(0, 3), ["Codice azienda", "Ragione sociale", "Selezione"]);
        await page.click('[data-name="txtcod_azienda_da"] .lookup');
        await page.locator("#box .list").waitFor({ timeout: WAIT });
        await assertText(page.locator("#box .caption"), "Ricerca: Aziende");
        const rows = await page.locator("#box .list option").allTextContents();
        assert.ok(rows.length > 0 && rows.every((r) => / - \S/.test(r)), rows.join(" | "));
        await page.keyboard.press("Enter");
        await page.waitForFunction(() => document.querySelector('[data-control="txtcod_azienda_da"]').value !== "", null,
                                   { timeout: WAIT });
        assert.deepEqual(await page.evaluate(layoutProblems), []);
        await page.click('[data-control="cmdRicercaAziende"]');
        await page.locator('[data-name="cvdetMultiAzi"] td').first().waitFor({ timeout: WAIT });
        // The grid's find box is not available here; a second export asks before it replaces the file.
        await menuNotice(page, "mnbGriglia", "mnuTrovaGriglia", "Trova: funzione non disponibile in questa installazione.");
        await menuNotice(page, "mnbGriglia", "expXLS", "Griglia esportata nel file Contabilizzazione giroconti liquid. IVA.xls");
        await menuCommand(page, "mnbGriglia", "expXLS",
                          (ms) => page.locator("#box .text").waitFor({ timeout: ms }).then(() => true, () => false),
                          "the second export asks before it replaces the file");
        await assertText(page.locator("#box .text"), "esiste già. Sostituirlo?");
        await page.click('#box [data-answer="7"]');
        await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });
      }
      await page.click('[data-tool="mnuChiudi"]');
      await form.waitFor({ state: "detached", timeout: WAIT });
    },
  },
];

// Waits until `done()` holds.
async function waitFor(done, what) {
  for (const deadline = Date.now() + WAIT; !done(); await new Promise((r) => setTimeout(r, 50))) {
    if (Date.now() > deadline) assert.fail(`timed out: ${what}`);
  }
}

// Waits until `locator` shows `text`.
async function assertText(locator, text) {
  await locator.waitFor({ timeout: WAIT });
  const deadline = Date.now() + WAIT;
  for (;;) {
    const now = (await locator.textContent()) || "";
    if (now.includes(text)) return;
    if (Date.now() > deadline) assert.fail(`expected "${text}", the page shows "${now}"`);
    await new Promise((r) => setTimeout(r, 50));
  }
}

// Makes `click` until `came(ms)` sees its answer within ms: a click that
// lands while a reply is drawing the bar again is lost with the item it
// clicked, and is made again (within WAIT in all). While a box is up over the
// form the click was taken, and its answer is waited for without another.
async function clickUntil(page, click, came, what) {
  const deadline = Date.now() + WAIT;
  for (;;) {
    await click();
    if (await came(10000)) return;
    if (await page.locator("#overlay").isVisible() && await came(Math.max(deadline - Date.now(), 1))) return;
    if (Date.now() > deadline) assert.fail(`timed out: ${what}`);
  }
}

// Runs the command `tool` of the menu `band` until `came(ms)` sees its
// answer. A reply that draws the bar again between the two clicks closes the
// menu: the item's click is then lost, not waited for, and made again.
async function menuCommand(page, band, tool, came, what) {
  const lost = () => {};
  await clickUntil(page, async () => {
    if (await page.locator(`[data-band="${band}"] .items`).isHidden())
      await page.click(`[data-band="${band}"] .title`, { timeout: 5000 }).catch(lost);
    await page.click(`[data-tool="${tool}"]`, { timeout: 5000 }).catch(lost);
  }, came, what);
}

// Runs the command `tool` of the menu `band`, which only tells the person
// `text` in the notice line, until the notice comes.
async function menuNotice(page, band, tool, text) {
  await menuCommand(page, band, tool, (ms) => page.waitForFunction(([t]) => {
    const n = document.querySelector("#notice.info");
    return n && !n.hidden && (n.textContent || "").includes(t);
  }, [text], { timeout: ms }).then(() => true, () => false), `the command ${tool} never said "${text}"`);
}

let served, address, browser;
const sql = (text) => served.sql(text);

// What a person would see as wrong in the drawn window: a visible control
// outside its window, its container or the window's working area (under the
// toolbar or the status bar), two inputs on top of each other, a tool or
// control showing an internal name or a bare "&", a caption cut short by its
// box or a label's text on an input, a page wider than the screen.
function layoutProblems() {
  const problems = [];
  const win = document.querySelector(".window");
  const area = win.querySelector(".area");
  const box = (el) => el.getBoundingClientRect();
  const inside = (r, o) => r.left >= o.left - 1 && r.top >= o.top - 1 && r.right <= o.right + 1 && r.bottom <= o.bottom + 1;
  const shown = (el) => el.getClientRects().length > 0;
  const controls = [...win.querySelectorAll(".ctl")].filter(shown);
  for (const el of controls) {
    const r = box(el), name = el.dataset.name;
    if (!inside(r, box(win))) problems.push(`${name} lies outside the window`);
    const parent = el.parentElement.closest(".ctl");
    if (parent && !inside(r, box(parent))) problems.push(`${name} lies outside ${parent.dataset.name}`);
    if (!el.closest(".bars, .status") && !inside(r, box(area))) problems.push(`${name} lies under the toolbar or the status bar`);
    // A tab page's control stands on the page's sheet, below the strip of tabs.
    const sheet = el.parentElement.closest(".sstab .page")?.parentElement.querySelector(":scope > .sheet");
    if (sheet && !inside(r, box(sheet))) problems.push(`${name} lies under the tab strip or outside its page`);
  }
  // A caption is shown whole: its text is no wider than its box.
  for (const el of controls.flatMap((c) => [...c.querySelectorAll(":scope > span, :scope > legend")].concat(
                                     c.matches(".label, button.ctl") ? [c] : []))) {
    // The text's own width, to the fraction of a pixel an ellipsis already shows for.
    const range = document.createRange();
    range.selectNodeContents(el);
    const style = getComputedStyle(el);
    const room = box(el).width - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight) -
                 parseFloat(style.borderLeftWidth) - parseFloat(style.borderRightWidth);
    if (el.textContent.trim() && range.getBoundingClientRect().width > room + 0.05)
      problems.push(`the caption "${el.textContent}" of ${el.closest(".ctl").dataset.name} is cut short`);
  }
  const inputs = controls.filter((el) => el.matches("span.field, select.ctl, button.ctl, label.check"));
  // A label's text, as far as its box shows it, lies on no input.
  for (const el of controls.filter((c) => c.matches(".label") && c.textContent.trim())) {
    const range = document.createRange();
    range.selectNodeContents(el);
    const t = range.getBoundingClientRect(), b = box(el);
    const text = { left: Math.max(t.left, b.left), right: Math.min(t.right, b.right), top: Math.max(t.top, b.top),
                   bottom: Math.min(t.bottom, b.bottom) };
    for (const other of inputs) {
      const o = box(other);
      if (Math.min(text.right, o.right) - Math.max(text.left, o.left) > 1 && Math.min(text.bottom, o.bottom) - Math.max(text.top, o.top) > 1)
        problems.push(`the caption of ${el.dataset.name} lies on ${other.dataset.name}`);
    }
  }
  for (let i = 0; i < inputs.length; i++) {
    for (let j = i + 1; j < inputs.length; j++) {
      const a = box(inputs[i]), b = box(inputs[j]);
      const w = Math.min(a.right, b.right) - Math.max(a.left, b.left), h = Math.min(a.bottom, b.bottom) - Math.max(a.top, b.top);
      if (w > 1 && h > 1) problems.push(`${inputs[i].dataset.name} and ${inputs[j].dataset.name} overlap`);
    }
  }
  const internal = /^(mnu|mnb|tlb|exp|mi[A-Z]|cls|usr|txt|chk|cbo|lbl|cmd|fra)|[a-z][A-Z]/;
  for (const t of win.querySelectorAll("[data-tool]")) {
    const text = (t.tagName === "SELECT" ? t.getAttribute("aria-label") : t.textContent) || "";
    if (!text.trim() || text === t.dataset.tool || internal.test(text.trim())) problems.push(`the tool ${t.dataset.tool} shows "${text}"`);
  }
  for (const el of controls) {
    if (el.tagName === "SELECT" || el.matches(".toolbar, .grid")) continue;
    const own = [...el.childNodes].filter((n) => n.nodeType === 3).map((n) => n.textContent).join("") +
                [...el.querySelectorAll(":scope > span, :scope > legend")].map((n) => n.textContent).join("");
    if (own.trim() === el.dataset.name || /&[^&\s]/.test(own) || /^(cls|usr)[A-Z]/.test(own.trim()))
      problems.push(`${el.dataset.name} shows "${own}"`);
  }
  // A grid's column is headed by its caption, not by its column's name.
  for (const th of win.querySelectorAll(".grid th"))
    if (/^[a-z]{2,4}_[a-z0-9_]+$/i.test(th.textContent.trim())) problems.push(`a grid column is headed "${th.textContent}"`);
  // A lookup field's button stands beside its box, on no other input and inside
  // the window's working area; its code shows whole.
  for (const el of controls.filter((c) => c.matches(".field.with-lookup"))) {
    const b = box(el.querySelector(".lookup")), input = el.querySelector("input");
    if (b.left < box(el).right - 1) problems.push(`the lookup button of ${el.dataset.name} lies on its box`);
    if (!inside(b, box(area))) problems.push(`the lookup button of ${el.dataset.name} lies outside the working area`);
    for (const other of inputs) {
      if (other === el) continue;
      const o = box(other);
      if (Math.min(b.right, o.right) - Math.max(b.left, o.left) > 1 && Math.min(b.bottom, o.bottom) - Math.max(b.top, o.top) > 1)
        problems.push(`the lookup button of ${el.dataset.name} lies on ${other.dataset.name}`);
    }
    if (input.value && input.scrollWidth > input.clientWidth) problems.push(`${el.dataset.name} shows "${input.value}" cut short`);
  }
  if (document.documentElement.scrollWidth > window.innerWidth) problems.push("the page is wider than the screen");
  return problems;
}

// Opens a form from the menu at the screen size the suite's users work at.
async function opened(f) {
  const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
  const problems = [];
  page.on("pageerror", (e) => problems.push(e.message));
  await page.goto(address.href);
  await page.click(`#items button[data-code="${f.code}"]`);
  await page.locator(".window").waitFor({ timeout: WAIT });
  return { page, problems };
}

before(async () => {
  browser = await chromium.launch({ executablePath: browserPath, headless: true,
                                    args: ["--no-sandbox", "--disable-gpu", "--disable-dev-shm-usage"] });
});

after(async () => {
  if (browser) await browser.close();
});

for (const set of moduleSets) {
  describe(set.name, () => {
    before(async () => {
      served = await startServer({ items: forms, denied: [{ code: "NEGATA", caption: "Voce negata", progId: "ORVTest.frmProva" }],
                                   serverEnv: { ...(set.modules ? { ORV_MODULI_ATTIVI: set.modules } : {}),
                                                ...(set.multiCompany ? { ORV_TIPO_SESSIONE: "8" } : {}) } });
      address = served.address;
    });
    after(async () => {
      if (served) assert.equal(await served.stop(), 0, "orvhost serve ends cleanly on SIGTERM");
      served = null;
    });
    formTests(set);
    if (set === moduleSets[0]) serverTests();
    // The default modules' VAT cases run on a server of their own (below).
    else vatTests(() => served, true);
  });
}

function formTests(set) {
  test("the menu lists the sub-items the user may open", async () => {
    const page = await browser.newPage();
    await page.goto(address.href);
    const items = page.locator("#items button");
    await items.first().waitFor({ timeout: WAIT });
    const shown = await items.allTextContents();
    for (const f of forms) assert.ok(shown.includes(f.caption), `${f.caption} is in the menu: ${shown}`);
    assert.equal(shown.includes("Voce negata"), false);
    assert.equal(await page.textContent("#link"), "connesso");
    await page.close();
  });

  for (const f of forms) {
    test(`${f.code}: opened from the menu and driven in the page`, async () => {
      const { page, problems } = await opened(f);
      await f.drive(page, set);
      assert.deepEqual(problems, []);
      assert.equal(await page.locator("#notice").isHidden(), true, await page.locator("#notice").textContent());
      await page.close();
    });
  }

  test("leaving the page with a changed form asks first", async () => {
    const { page } = await opened(forms[0]);
    // The event the browser raises when the person leaves: cancelled, it asks.
    const asks = () => page.evaluate(() => {
      const e = new Event("beforeunload", { cancelable: true });
      window.dispatchEvent(e);
      return e.defaultPrevented;
    });
    assert.equal(await asks(), false, "an unchanged form lets the page go");
    await page.fill('[data-control="txtNome"]', "Bianchi");
    await page.click('[data-control="txtCodice"]');
    await page.waitForFunction(() => document.querySelector('[data-control="txtCodice"]').value === "BIA", null,
                               { timeout: WAIT });
    assert.equal(await asks(), true, "a changed form asks first");
    await page.close();
  });

  // Every page of every form, as the person sees it at 1366×768: each page's
  // screenshot stays in the test output folder.
  for (const f of forms.filter((x) => x.form)) {
    test(`${f.code}: the window at its design size, every page drawn in its place`, async () => {
      const { page, problems } = await opened(f);
      mkdirSync(shots, { recursive: true });
      const win = page.locator(`#form-${f.form}`);
      const design = await page.evaluate(() => window.orvPage.model);
      const size = await win.boundingBox();
      assert.equal(Math.round(size.width), Math.round(design.width / 15), "the window is as wide as its design");
      // Toolbar bands that wrap make the window higher than its design, never lower.
      assert.ok(size.height >= Math.round(design.height / 15) - 1, `the window is ${size.height} px high`);
      const tabs = page.locator(".sstab .tabs button:visible");
      const count = Math.max(1, await tabs.count());
      for (let i = 0; i < count; i++) {
        if (await tabs.count()) {
          const tab = tabs.nth(i);
          if (await tab.isDisabled()) continue;
          await tab.click();
          await page.waitForFunction((n) => document.querySelectorAll(".sstab .tabs button:not(.hidden)")[n]
                                        ?.classList.contains("on"), i, { timeout: WAIT });
        }
        await page.screenshot({ path: path.join(shots, `${f.code}-${set.modules ? "all" : "default"}-${i}.png`) });
        assert.deepEqual(await page.evaluate(layoutProblems), [], `page ${i} of ${f.code}`);
      }
      // The menus of the toolbar open under their titles, their tools captioned too.
      for (const title of await page.locator(".menu .title").all()) {
        if (await title.isDisabled()) continue;
        await title.click();
        assert.deepEqual(await page.evaluate(layoutProblems), []);
      }
      assert.deepEqual(problems, []);
      await page.close();
    });
  }
}

// The token and the trace, once for the server.
function serverTests() {
  test("requests without the token, or with another one, are refused", async () => {
    const bare = `http://${address.host}/`;
    for (const target of [bare, bare + "app.js", bare + "?token=" + "0".repeat(64)]) {
      const r = await fetch(target);
      assert.equal(r.status, 403, target);
      assert.match(await r.text(), /^refused: the session token is (missing|wrong)/);
    }
    const page = await browser.newPage();
    const response = await page.goto(bare);
    assert.equal(response.status(), 403);
    assert.match(await page.textContent("body"), /refused: the session token is missing/);
    // From the page of another origin, even the right token opens no socket.
    const other = await fetch(address.href, { headers: { Origin: "http://evil.example" } });
    assert.equal(other.status, 403);
    assert.match(await other.text(), /another origin/);
    await page.close();
  });

  test("the trace holds the refusals and the forms opened, never the token", async () => {
    // The server writes its trace on the forms' thread: give it a moment.
    let trace = "";
    for (const deadline = Date.now() + WAIT; Date.now() < deadline; await new Promise((r) => setTimeout(r, 100))) {
      trace = sql("SELECT des_trace FROM SY_TRACE ORDER BY prg_trace");
      if (forms.every((f) => trace.includes(`opened ${f.code} `)) && trace.includes("another origin")) break;
    }
    assert.match(trace, /orvhost serve: refused GET \/: the session token is missing/);
    for (const f of forms) assert.match(trace, new RegExp(`orvhost serve: opened ${f.code} `));
    assert.equal(trace.includes(address.searchParams.get("token")), false);
  });
}

// The stored VAT codes reached in the page on a fresh install, and a program
// started from the band of related programs drawn as a window of its own above
// its caller: a server of their own, the VAT codes' sub-item seeded by init
// with its sample query, and a synchronous related program (the VAT codes
// again) on the code shown.
describe("stored VAT codes and a related program's window", () => {
  let srv;
  before(async () => {
    srv = await startServer({ items: [{ code: "CAGSIVA", caption: "Codici IVA", progId: "ORVURIva.clsUrIva" }] });
    srv.sql("INSERT INTO SY_SUBVOCE (cod_subvoce, cod_voce, des_subvoce, cod_userservice, ind_tipo_elab) " +
            "VALUES ('CAGSIVACOL', 'CAGSIVACOL', 'Codici IVA collegati', 'ORVURIva.clsUrIva', 'V'); " +
            "INSERT INTO SY_SUBVOCE_CORR (cod_subvoce, cod_subvoce_corr, des_campi_chiave, flg_sincrona) " +
            "VALUES ('CAGSIVA', 'CAGSIVACOL', 'cod_iva', '1'); " +
            "INSERT INTO SY_ABILITAZIONI (cod_utente, cod_funzione, flg_lettura, flg_modifica, flg_inserimento, flg_cancellazione) " +
            `VALUES ('${user}', 'CAGSIVACOL', '1', '1', '1', '1')`);
  });
  after(async () => {
    if (srv) assert.equal(await srv.stop(), 0, "orvhost serve ends cleanly on SIGTERM");
    srv = null;
  });
  vatTests(() => srv, false);
});

// The VAT-code cases on the server `server()` gives: every case on the
// default modules' server of their own; on the every-module session's server
// only those marked for it (the points a module set can change: the rate's
// comma, the Tab order over the pages the modules show, each page's questions).
function vatTests(server, everyModule) {
  const vatCase = (name, onEveryModule, run) => {
    if (!everyModule || onEveryModule) test(name, run);
  };
  const des = (code) => server().sql(`SELECT des_iva FROM CA_IVA WHERE cod_iva = '${code}'`).trim();
  const count = (code) => server().sql(`SELECT count(*) FROM CA_IVA WHERE cod_iva = '${code}'`).trim();
  async function openVat() {
    const page = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    const problems = [];
    page.on("pageerror", (e) => problems.push(e.message));
    await page.goto(server().address.href);
    await page.click('#items button[data-code="CAGSIVA"]');
    await page.locator("#form-frmURIva").waitFor({ timeout: WAIT });
    return { page, problems };
  }
  // A new code typed and saved from the toolbar.
  async function newCode(win, code, text) {
    await win.locator('[data-tool="mnuNuovo"]').click();
    await win.page().waitForFunction(() => document.querySelector('#form-frmURIva [data-control="txtcod_iva"]').value === "", null,
                                     { timeout: WAIT });
    await win.locator('[data-control="txtcod_iva"]').fill(code);
    await win.locator('[data-control="txtdes_iva"]').fill(text);
    await win.locator('[data-control="txtdes_iva_agg"]').click();
    await win.locator('[data-tool="mnuSalva"]').click();
    await waitFor(() => des(code) === text, `${code} is saved`);
  }
  const codeShown = (page, code, form = "#form-frmURIva") =>
    page.waitForFunction(([f, c]) => document.querySelector(`${f} [data-control="txtcod_iva"]`)?.value === c, [form, code],
                         { timeout: WAIT });

  vatCase("CAGSIVA: the navigation tools and the sample query reach the stored codes, to change and delete one", false, async () => {
    const { page, problems } = await openVat();
    const win = page.locator("#form-frmURIva");
    await newCode(win, "N10", "Iva dieci");
    await newCode(win, "N20", "Iva venti");
    await win.locator('[data-tool="mnuNuovo"]').click();
    // The shell moves over the codes in key order.
    for (const [tool, code] of [["mnuVaiAPrimo", "N10"], ["mnuSuccessivo", "N20"], ["mnuPrecedente", "N10"], ["mnuVaiAUltimo", "N20"]]) {
      await win.locator(`[data-tool="${tool}"]`).click();
      await codeShown(page, code);
    }
    // The menu item's sample query is chosen in the combo; its rows open a code.
    const combo = win.locator('[data-tool="mnuQueryDisponibili"]');
    assert.equal(await combo.locator("option:checked").textContent(), "Codici IVA");
    await win.locator('[data-tool="mnuEseguiQuery"]').click();
    await assertText(page.locator("#box .caption"), "Ricerca: Codici IVA");
    const rows = await page.locator("#box .list option").allTextContents();
    const at = rows.findIndex((r) => r.startsWith("N10 - Iva dieci"));
    assert.ok(at >= 0 && rows.some((r) => r.startsWith("N20 - Iva venti")), rows.join(" | "));
    await page.locator("#box .list").selectOption({ index: at });
    await page.keyboard.press("Enter");
    await codeShown(page, "N10");
    // Changed and saved, then deleted: the next code is on show.
    await win.locator('[data-control="txtdes_iva"]').fill("Iva dieci per cento");
    await win.locator('[data-control="txtdes_iva_agg"]').click();
    await win.locator('[data-tool="mnuSalva"]').click();
    await waitFor(() => des("N10") === "Iva dieci per cento", "the change is saved");
    await win.locator('[data-tool="mnuElimina"]').click();
    await page.locator("#box .text").waitFor({ timeout: WAIT });
    await page.keyboard.press("Enter");
    await waitFor(() => count("N10") === "0", "the code is deleted");
    await codeShown(page, "N20");
    // A changed new record left with "No" to the question is left, unsaved.
    await win.locator('[data-tool="mnuNuovo"]').click();
    await win.locator('[data-control="txtcod_iva"]').fill("N30");
    await win.locator('[data-control="txtdes_iva"]').click();
    await win.locator('[data-tool="mnuVaiAPrimo"]').click();
    await page.locator("#box .text").waitFor({ timeout: WAIT });
    await page.click('#box [data-answer="7"]');
    await codeShown(page, "N20");
    assert.equal(count("N30"), "0");
    await win.locator('[data-tool="mnuChiudi"]').click();
    await win.waitFor({ state: "detached", timeout: WAIT });
    assert.deepEqual(problems, []);
    await page.close();
  });

  vatCase("CAGSIVA: a related program is a window above its caller, and its save is read again by the caller", false, async () => {
    const { page, problems } = await openVat();
    const win = page.locator("#form-frmURIva");
    await newCode(win, "N40", "Iva quaranta");
    const band = win.locator('[data-band="tlbProgCorrelati"] .title');
    if (await band.count()) await band.click();
    await win.locator('[data-tool="CorCAGSIVACOL"]').click();
    // The program's own window, above its caller and holding it, on the caller's code.
    const child = page.locator("#form-frmURIva-2");
    await child.waitFor({ timeout: WAIT });
    await codeShown(page, "N40", "#form-frmURIva-2");
    assert.match(await child.locator(".caption").first().textContent(), /collegata con/);
    assert.equal(await child.getAttribute("aria-modal"), "true");
    assert.ok(await win.evaluate((el) => el.classList.contains("covered")), "the caller is held");
    const box = async (l) => (await l.boundingBox());
    const [c, w] = [await box(child), await box(win)];
    assert.ok(c.x > w.x && c.y > w.y, "the program stands above its caller");
    mkdirSync(shots, { recursive: true });
    await page.screenshot({ path: path.join(shots, "CAGSIVA-related-program.png") });
    // Its input goes to it; saved and closed, the caller reads the code again.
    await child.locator('[data-control="txtdes_iva"]').fill("Dal programma collegato");
    await child.locator('[data-control="txtdes_iva_agg"]').click();
    await child.locator('[data-tool="mnuSalva"]').click();
    await waitFor(() => des("N40") === "Dal programma collegato", "the program saves the code");
    await child.locator('[data-tool="mnuChiudi"]').click();
    await child.waitFor({ state: "detached", timeout: WAIT });
    await page.waitForFunction(() => document.querySelector('#form-frmURIva [data-control="txtdes_iva"]').value === "Dal programma collegato",
                               null, { timeout: WAIT });
    assert.ok(!(await win.evaluate((el) => el.classList.contains("covered"))), "the caller takes input again");
    // And the caller goes on: its own change is saved.
    await win.locator('[data-control="txtdes_iva"]').fill("Di nuovo dal chiamante");
    await win.locator('[data-control="txtdes_iva_agg"]').click();
    await win.locator('[data-tool="mnuSalva"]').click();
    await waitFor(() => des("N40") === "Di nuovo dal chiamante", "the caller saves again");
    await win.locator('[data-tool="mnuChiudi"]').click();
    await win.waitFor({ state: "detached", timeout: WAIT });
    assert.deepEqual(problems, []);
    await page.close();
  });

  vatCase("CAGSIVA: a rate typed with the decimal comma is saved as that number and shown as typed", true, async () => {
    const { page, problems } = await openVat();
    const win = page.locator("#form-frmURIva");
    await win.locator('[data-tool="mnuNuovo"]').click();
    await win.locator('[data-control="txtcod_iva"]').fill("A50");
    await win.locator('[data-control="txtdes_iva"]').fill("Iva con la virgola");
    await win.locator('[data-control="txtprc_iva"]').fill("12,5");
    await win.locator('[data-control="txtdes_iva_agg"]').click();
    await win.locator('[data-tool="mnuSalva"]').click();
    await waitFor(() => des("A50") === "Iva con la virgola", "the code is saved");
    assert.equal(Number(server().sql("SELECT prc_iva FROM CA_IVA WHERE cod_iva = 'A50'").trim()), 12.5);
    // Away from the saved record first, so that the rate seen next is the one read back;
    // its code sorts before every other code of these tests.
    await win.locator('[data-tool="mnuNuovo"]').click();
    await codeShown(page, "");
    await win.locator('[data-tool="mnuVaiAPrimo"]').click();
    await codeShown(page, "A50");
    assert.equal(await win.locator('[data-control="txtprc_iva"]').inputValue(), "12,5");
    await win.locator('[data-tool="mnuChiudi"]').click();
    await win.waitFor({ state: "detached", timeout: WAIT });
    assert.deepEqual(problems, []);
    await page.close();
  });

  vatCase("CAGSIVA: Tab follows the form's tab order inside its window, page by page", true, async () => {
    const { page, problems } = await openVat();
    const win = page.locator("#form-frmURIva");
    await win.locator('[data-control="txtdes_iva_agg"]').click();
    // Each press moves the focus; the next waits until the form has taken it.
    const visited = [];
    for (let i = 0; i < 30; i++) {
      await page.keyboard.press("Tab");
      const at = await page.waitForFunction(() => {
        const a = document.activeElement;
        const ctl = a && a.closest(".ctl");
        return ctl && ctl.classList.contains("focus") && document.querySelector("#form-frmURIva").contains(a) &&
               (a.dataset.control || "");
      }, null, { timeout: WAIT });
      visited.push(await at.jsonValue());
    }
    const first = (name) => visited.indexOf(name);
    assert.equal(visited[0], "txtdes_annot_fatt", visited.join(" "));
    assert.ok(first("txtdes_annot_fatt") < first("txtprc_iva"), visited.join(" "));
    // "Agg.to automatico" stands right of "Obsoleto dal", on the header's last row.
    if (first("chkflg_agg_release") >= 0) assert.ok(first("txtdat_obsoleto") < first("chkflg_agg_release"), visited.join(" "));
    // Then the page in view, from its top left: "Utilizzo codice IVA" before "Tipo Elenchi Cli/For".
    assert.ok(first("txtdat_obsoleto") < first("cboind_dich_per"), visited.join(" "));
    assert.ok(first("cboind_dich_per") >= 0 && first("cboind_dich_per") < first("cboind_allegato"), visited.join(" "));
    // The other pages' fields are not reached, and the cycle comes back to the first field.
    assert.equal(first("cboind_agvia"), -1, visited.join(" "));
    assert.ok(first("txtcod_iva") > first("cboind_allegato"), visited.join(" "));
    await win.locator('[data-tool="mnuChiudi"]').click();
    await win.waitFor({ state: "detached", timeout: WAIT });
    assert.deepEqual(problems, []);
    await page.close();
  });

  vatCase("CAGSIVA: a question open on one page leaves another page its menu and its forms", true, async () => {
    const { page, problems } = await openVat();
    const win = page.locator("#form-frmURIva");
    await newCode(win, "N60", "Iva da eliminare");
    await win.locator('[data-tool="mnuElimina"]').click();
    await page.locator("#box .text").waitFor({ timeout: WAIT });
    // Another page, opened meanwhile, lists the menu and opens a form of its own.
    const other = await browser.newPage({ viewport: { width: 1366, height: 768 } });
    const otherProblems = [];
    other.on("pageerror", (e) => otherProblems.push(e.message));
    await other.goto(server().address.href);
    await other.locator('#items button[data-code="CAGSIVA"]').waitFor({ timeout: WAIT });
    await other.click('#items button[data-code="CAGSIVA"]');
    const otherWin = other.locator("#form-frmURIva");
    await otherWin.waitFor({ timeout: WAIT });
    assert.ok(await other.locator("#overlay").isHidden(), "the first page's question is not the second's");
    await otherWin.locator('[data-control="txtcod_iva"]').fill("N61");
    await otherWin.locator('[data-control="txtdes_iva"]').fill("Dall'altra pagina");
    await otherWin.locator('[data-control="txtdes_iva_agg"]').click();
    await otherWin.locator('[data-tool="mnuSalva"]').click();
    await waitFor(() => des("N61") === "Dall'altra pagina", "the second page saves its code");
    // The first page answers its own question: No keeps the code.
    await page.click('#box [data-answer="7"]');
    await page.locator("#overlay").waitFor({ state: "hidden", timeout: WAIT });
    assert.equal(count("N60"), "1");
    for (const [p, w] of [[other, otherWin], [page, win]]) {
      await w.locator('[data-tool="mnuChiudi"]').click();
      await w.waitFor({ state: "detached", timeout: WAIT });
      await p.close();
    }
    assert.deepEqual(problems, []);
    assert.deepEqual(otherProblems, []);
  });
}
