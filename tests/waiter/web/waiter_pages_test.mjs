// The waiter and kitchen pages in Debian's headless Chromium against the real
// waiter server (`posctl waiter-serve` on a fresh restaurant database):
//   node tests/waiter/web/waiter_pages_test.mjs build/tools/posctl <folder for the screenshots>
// A phone pairs with the code of its link, waits for the counter, signs in,
// orders for a table and sees the KOT sent; the kitchen screen pairs, shows the
// ticket and starts it. Both pages are photographed at phone width.
import { spawn, execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { mkdtempSync, mkdirSync, rmSync, writeFileSync, existsSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";

const [posctl, shots] = process.argv.slice(2);
const repository = resolve(dirname(fileURLToPath(import.meta.url)), "../../..");
const driver = join(repository, ".cache/playwright/node_modules/playwright-core");
if (!existsSync(driver)) {
  console.error("playwright-core is missing in .cache/playwright: run scripts/setup (scripts/fetch-playwright)");
  process.exit(1);
}
const { chromium } = createRequire(import.meta.url)(driver);
const PHONE = { width: 390, height: 844 };
const FLAGS = ["--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--disable-background-networking",
  "--disable-component-update", "--disable-sync", "--no-first-run"];

let passed = 0;
let failed = 0;
async function step(name, run) {
  try {
    await run();
    passed += 1;
    console.log("ok: " + name);
  } catch (error) {
    failed += 1;
    console.log("FAILED: " + name + "\n" + (error && error.stack ? error.stack : error));
    throw error;
  }
}

function startServer(work) {
  const database = join(work, "cartello.sqlite");
  writeFileSync(join(work, "preferences.json"), JSON.stringify({
    table_management_enabled: true,
    kitchen_printer_mode: "none",
    dining_tables_v1: JSON.stringify([
      { id: "t1", name: "Table 1", occupied: false },
      { id: "t2", name: "Table 2", occupied: false },
      { id: "t3", name: "<i>Patio</i>", occupied: false },
    ]),
  }));
  execFileSync(posctl, ["seed", database, "restaurant"], { stdio: "ignore" });
  const child = spawn(posctl, ["waiter-serve", database, "--port", "0", "--discovery-port", "0"], { stdio: ["pipe", "pipe", "inherit"] });
  let output = "";
  const lines = [];
  const waiting = [];
  child.stdout.on("data", (chunk) => {
    output += chunk.toString();
    let end;
    while ((end = output.indexOf("\n")) >= 0) {
      const line = output.slice(0, end);
      output = output.slice(end + 1);
      lines.push(line);
      for (const wait of waiting.splice(0)) wait();
    }
  });
  const lineMatching = (pattern) => new Promise((done, fail) => {
    const timer = setTimeout(() => fail(new Error("the server never printed " + pattern)), 30000);
    const look = () => {
      const found = lines.find((line) => pattern.test(line));
      if (found) { clearTimeout(timer); done(found); } else waiting.push(look);
    };
    look();
  });
  return { child, lineMatching, approve: () => child.stdin.write("approve\n") };
}

async function openPhone(work, name) {
  const profile = join(work, "profile-" + name);
  mkdirSync(profile);
  return chromium.launchPersistentContext(profile, {
    executablePath: "/usr/bin/chromium", headless: true, args: FLAGS, viewport: PHONE, deviceScaleFactor: 2,
    userAgent: "Mozilla/5.0 (Linux; Android 14; Pixel 8) AppleWebKit/537.36 (KHTML, like Gecko) Mobile Safari/537.36",
  });
}

const work = mkdtempSync(join(tmpdir(), "waiter-pages-"));
mkdirSync(shots, { recursive: true });
const server = startServer(work);
const contexts = [];
try {
  const first = await server.lineMatching(/pairing code/);
  const [, port, code] = first.match(/:(\d+)\/ pairing code (\d{6})/);
  const base = "http://127.0.0.1:" + port;

  const phone = await openPhone(work, "phone");
  contexts.push(phone);
  const page = phone.pages()[0] || await phone.newPage();

  await step("the phone pairs with the code of its link and waits for the counter", async () => {
    await page.goto(base + "/?code=" + code);
    await page.getByText("Waiting for approval").waitFor({ timeout: 15000 });
    assert.equal(new URL(page.url()).search, "", "the code leaves the address once paired");
    await server.lineMatching(/^pending Android phone \(web\)/);
  });

  await step("approved on the register, the waiter signs in by name", async () => {
    server.approve();
    await page.getByText("Sign in to take orders").waitFor({ timeout: 15000 });
    await page.fill("#signin-field", "Asha");
    await page.click("#signin");
    await page.locator(".table").first().waitFor({ timeout: 15000 });
    assert.equal(await page.locator("#subtitle").textContent(), "Asha");
  });

  await step("names from the register are shown as text, never as markup", async () => {
    const patio = page.locator(".table .name", { hasText: "<i>Patio</i>" });
    assert.equal(await patio.count(), 1);
    assert.equal(await page.locator(".table .name i").count(), 0);
  });

  await step("an order for Table 2 goes out as a KOT", async () => {
    await page.locator(".table", { hasText: "Table 2" }).click();
    await page.locator("[data-item]").first().waitFor({ timeout: 15000 });
    const item = page.locator(".item:not(.dim)").first();
    const itemName = (await item.locator(".name").textContent()).trim();
    await item.locator(".plus").click();
    if (await page.locator("#add").count()) await page.click("#add");
    await page.locator("#bar .send").waitFor();
    assert.match(await page.locator("#bar .summary").textContent(), /^1 items · /);
    await page.screenshot({ path: join(shots, "waiter_order.png"), fullPage: false });
    await page.click("#bar .send");
    await page.locator("#toast", { hasText: "Sent to kitchen · Table 2" }).waitFor({ timeout: 15000 });
    await page.locator(".table", { hasText: "Table 2" }).getByText("Running").waitFor({ timeout: 15000 });
    await page.screenshot({ path: join(shots, "waiter_tables.png"), fullPage: false });
    const reopen = page.locator(".table", { hasText: "Table 2" });
    await reopen.click();
    await page.locator("details.ordered").waitFor({ timeout: 15000 });
    assert.match(await page.locator("details.ordered").textContent(), new RegExp("1× " + itemName.replace(/[.*+?^${}()|[\]\\]/g, "\\$&")));
  });

  const kitchen = await openPhone(work, "kitchen");
  contexts.push(kitchen);
  const board = kitchen.pages()[0] || await kitchen.newPage();

  await step("the kitchen screen pairs, is approved and shows the ticket", async () => {
    await board.goto(base + "/kitchen?code=" + code);
    await board.getByText("Waiting for approval").waitFor({ timeout: 15000 });
    await server.lineMatching(/^pending Kitchen display/);
    server.approve();
    const ticket = board.locator(".ticket", { hasText: "Table 2" });
    await ticket.waitFor({ timeout: 15000 });
    assert.match(await ticket.locator(".head").textContent(), /#1$/);
    await board.locator("#chips", { hasText: "New (1)" }).waitFor({ timeout: 15000 });
    await board.screenshot({ path: join(shots, "kitchen_board.png"), fullPage: false });
  });

  await step("starting the ticket moves it to preparing", async () => {
    const ticket = board.locator(".ticket", { hasText: "Table 2" });
    await ticket.getByRole("button", { name: "Start", exact: true }).click();
    await ticket.getByRole("button", { name: "Ready", exact: true }).waitFor({ timeout: 15000 });
    await board.locator("#chips", { hasText: "Preparing (1)" }).waitFor({ timeout: 15000 });
    await board.screenshot({ path: join(shots, "kitchen_preparing.png"), fullPage: false });
  });
} catch (error) {
  if (!failed) {
    failed += 1;
    console.log("FAILED: " + (error && error.stack ? error.stack : error));
  }
} finally {
  for (const context of contexts) await context.close().catch(() => {});
  server.child.kill("SIGTERM");
  rmSync(work, { recursive: true, force: true });
}
console.log(passed + " passed, " + failed + " failed");
process.exit(failed ? 1 : 0);
