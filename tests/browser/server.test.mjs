// The display server under misuse from outside, without Chromium: a burst of
// connections past the process's file limit, a flood of refused requests with
// long headers, and a page that never reads its replies. After each the server
// still answers a good request, and what it wrote to the trace stays small.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import net from "node:net";
import { startServer, GUARD as WAIT } from "./serve.mjs";

let served, address, startedAt;

// The server writes at most this many trace lines a minute, and one more for
// the count of those it left out; a run may span more than one minute.
const TRACED_PER_MINUTE = 60;
const traceBound = () => (TRACED_PER_MINUTE + 1) * (Math.floor((Date.now() - startedAt) / 60000) + 1);

before(async () => {
  // A file limit below the burst of connections below: the server bounds its
  // connections under it.
  // The sanitizers keep freed memory aside for a while: not here, where the
  // server's memory is measured.
  const asan = [process.env.ASAN_OPTIONS, "quarantine_size_mb=0", "thread_local_quarantine_size_kb=0"].filter(Boolean).join(":");
  startedAt = Date.now();
  served = await startServer({ fileLimit: 128, serverEnv: { ASAN_OPTIONS: asan } });
  address = served.address;
});

after(async () => {
  if (served) assert.equal(await served.stop(), 0, "orvhost serve ends cleanly on SIGTERM");
});

async function waitFor(done, what) {
  for (const deadline = Date.now() + WAIT; !(await done()); await new Promise((r) => setTimeout(r, 100))) {
    if (Date.now() > deadline) assert.fail(`timed out: ${what}`);
  }
}

async function pageServed() {
  const r = await fetch(address.href, { signal: AbortSignal.timeout(WAIT) });
  return r.status === 200 && (await r.text()).includes("orv-token");
}

const traceRows = (like) => Number(served.sql(`SELECT count(*) FROM SY_TRACE WHERE des_trace LIKE '${like}'`).trim());

test("connections past the file limit leave the server accepting, and a good request is served", async () => {
  const burst = [];
  for (let i = 0; i < 300; i++) {
    const s = net.connect(Number(address.port), "127.0.0.1");
    s.on("error", () => {});
    burst.push(s);
  }
  await Promise.all(burst.map((s) => new Promise((r) => { s.once("connect", r); s.once("error", r); s.once("close", r); })));
  // While the burst is still open the page is served: idle connections make room.
  await waitFor(async () => { try { return await pageServed(); } catch { return false; } }, "a request served during the burst");
  for (const s of burst) s.destroy();
  await waitFor(async () => { try { return await pageServed(); } catch { return false; } }, "a request served after the burst");
  // The burst's refusals are recorded, but only a bounded few.
  assert.ok(traceRows("orvhost serve: %connection%") <= traceBound(), served.sql("SELECT des_trace FROM SY_TRACE"));
});

test("refused requests with long headers are recorded bounded and truncated", async () => {
  const before = Number(served.sql("SELECT count(*) FROM SY_TRACE").trim());
  const origin = "http://" + "x".repeat(7000) + ".example";
  const one = async () => {
    const r = await fetch(address.href, { headers: { Origin: origin } });
    assert.equal(r.status, 403);
    assert.ok((await r.text()).length < 400, "the refusal does not echo the whole header");
  };
  for (let i = 0; i < 100; i++) await Promise.all(Array.from({ length: 20 }, one));
  const added = Number(served.sql("SELECT count(*) FROM SY_TRACE").trim()) - before;
  assert.ok(added <= traceBound(), `${added} trace rows for 2,000 refusals`);
  const longest = Number(served.sql("SELECT max(length(des_trace)) FROM SY_TRACE").trim());
  assert.ok(longest < 400, `a trace line of ${longest} characters`);
  assert.equal(await pageServed(), true);
});

// A WebSocket frame from a client (masked), of a text message.
function frame(text) {
  const payload = Buffer.from(text);
  const mask = Buffer.from([1, 2, 3, 4]);
  const head = payload.length < 126 ? Buffer.from([0x81, 0x80 | payload.length])
                                    : Buffer.from([0x81, 0x80 | 126, payload.length >> 8, payload.length & 255]);
  return Buffer.concat([head, mask, Buffer.from(payload.map((b, i) => b ^ mask[i % 4]))]);
}

test("a page that never reads its replies is closed, and the server's memory stays bounded", async () => {
  const start = served.memory();
  const sock = net.connect(Number(address.port), "127.0.0.1");
  sock.on("error", () => {});
  await new Promise((r) => sock.once("connect", r));
  sock.write(`GET /ws?token=${address.searchParams.get("token")} HTTP/1.1\r\nHost: ${address.host}\r\n` +
             "Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n" +
             "Sec-WebSocket-Version: 13\r\n\r\n");
  await new Promise((r) => sock.once("data", r));
  sock.pause(); // from here on nothing is read
  // A form's description is a large reply to a small request: open the VAT
  // codes and ask for their description over and over.
  sock.write(frame(JSON.stringify({ open: "CAGSIVA" })));
  const ask = frame(JSON.stringify({ input: "describe" }));
  let closed = false;
  sock.on("close", () => { closed = true; });
  // Once the server has closed the connection, a write fails and the socket closes.
  for (const deadline = Date.now() + WAIT; !closed && Date.now() < deadline;) {
    if (!sock.write(ask)) await new Promise((r) => setTimeout(r, 100));
  }
  assert.equal(closed, true, "the server closed the connection of the page that reads nothing");
  assert.equal(await pageServed(), true);
  const grown = served.memory() - start;
  assert.ok(grown < 100 * 1024, `the server grew by ${grown} kB`);
  sock.destroy();
});
