// Lighthouse's four scores and the layout shift for the web build's page, on
// its mobile and desktop settings, in Debian's Chromium (headless, drawing
// with SwiftShader). Lighthouse's own performance score follows the
// machine's load from run to run, and is 0 when it saw no largest paint
// (the play area is a canvas, which it does not count); the other three do
// not vary.
//
// Usage: node bench/lighthouse_scores.mjs PAGE_URL
import { createRequire } from 'node:module';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const require = createRequire(join(here, 'lighthouse', 'package.json'));
const url = process.argv[2];
if (!url) {
    console.error('usage: lighthouse_scores.mjs PAGE_URL');
    process.exit(2);
}
const { default: lighthouse } = await import(require.resolve('lighthouse'));
const chromeLauncher = await import(require.resolve('chrome-launcher'));
const version = require('lighthouse/package.json').version;

const chrome = await chromeLauncher.launch({
    chromePath: process.env.CHROMIUM || '/usr/bin/chromium',
    chromeFlags: ['--headless=new', '--no-sandbox', '--enable-unsafe-swiftshader', '--use-angle=swiftshader'],
});
try {
    for (const formFactor of ['mobile', 'desktop']) {
        const config = formFactor === 'desktop' ? (await import(require.resolve('lighthouse/core/config/desktop-config.js'))).default : undefined;
        const result = await lighthouse(url, {
            port: chrome.port, logLevel: 'error', output: 'json',
            onlyCategories: ['performance', 'accessibility', 'best-practices', 'seo'],
        }, config);
        const { categories, audits } = result.lhr;
        const score = (id) => Math.round(categories[id].score * 100);
        const failing = Object.entries(audits)
            .filter(([id, a]) => a.score !== null && a.score < 1 &&
                ['accessibility', 'best-practices', 'seo'].some((c) => categories[c].auditRefs.some((r) => r.id === id && r.weight > 0)))
            .map(([id]) => id);
        console.log(`Lighthouse ${version}, ${formFactor}: performance ${score('performance')}, ` +
            `accessibility ${score('accessibility')}, best practices ${score('best-practices')}, SEO ${score('seo')}; ` +
            `layout shift ${audits['cumulative-layout-shift'].numericValue.toFixed(3)}, ` +
            `largest paint ${audits['largest-contentful-paint'].displayValue || audits['largest-contentful-paint'].errorMessage}` +
            (failing.length ? `; failing: ${failing.join(', ')}` : ''));
    }
} finally {
    await chrome.kill();
}
