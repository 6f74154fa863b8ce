// Serves the built page as a web server should: each file with its type (the wasm as
// application/wasm, which browsers compile while it arrives), its brotli or gzip copy where the
// browser takes one (Content-Encoding, and Vary: Accept-Encoding so no cache hands it to another
// that does not), and revalidation by ETag, so a reload costs a few bytes.
//   node tools/web/serve.mjs FOLDER [PORT]      serves FOLDER on 127.0.0.1:PORT (8000)
import {createReadStream, statSync} from 'node:fs';
import {createServer} from 'node:http';
import {extname, join, normalize, sep} from 'node:path';
import {fileURLToPath} from 'node:url';

const TYPES = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.webmanifest': 'application/manifest+json',
    '.png': 'image/png',
};

// The copies a browser may be sent, best first.
const ENCODINGS = [['br', '.br'], ['gzip', '.gz']];

// The q-value the Accept-Encoding header gives an encoding: 0 when it is absent or refused.
function accepted(header, encoding) {
    let best = 0;
    for (const part of (header || '').split(',')) {
        const [token, ...params] = part.trim().split(';');
        const name = token.trim().toLowerCase();
        if (name !== encoding && name !== '*') {
            continue;
        }
        let q = 1;
        for (const param of params) {
            const [key, value] = param.trim().split('=');
            if (key === 'q') {
                q = Number(value);
            }
        }
        // The encoding's own entry outranks the wildcard's.
        if (name === encoding) {
            return q;
        }
        best = q;
    }
    return best;
}

function fileAt(path) {
    try {
        const stat = statSync(path);
        return stat.isFile() ? stat : null;
    } catch (error) {
        return null;
    }
}

// The handler for the page in folder: a file of the page's types below it by its path ("/" is
// index.html), its compressed copy when there is one the request accepts.
export function pageHandler(folder, {cacheControl = 'no-cache'} = {}) {
    const root = normalize(folder + sep);
    return (request, response) => {
        if (request.method !== 'GET' && request.method !== 'HEAD') {
            response.writeHead(405, {'Allow': 'GET, HEAD', 'Content-Type': 'text/plain'});
            response.end('Only GET and HEAD\n');
            return;
        }
        let name;
        try {
            name = decodeURIComponent(new URL(request.url, 'http://page').pathname);
        } catch (error) {
            name = '\0';
        }
        const path = normalize(join(root, name.endsWith('/') ? name + 'index.html' : name));
        // The page's own files only: a build folder holds the build's too.
        const page = path.startsWith(root) && !name.includes('\0') && TYPES[extname(path)];
        const stat = page ? fileAt(path) : null;
        if (stat === null) {
            response.writeHead(404, {'Content-Type': 'text/plain'});
            response.end('Not found\n');
            return;
        }
        const headers = {
            'Content-Type': TYPES[extname(path)] || 'application/octet-stream',
            'Cache-Control': cacheControl,
            'X-Content-Type-Options': 'nosniff',
        };
        let sent = path;
        let sentStat = stat;
        let encoding = null;
        for (const [coding, suffix] of ENCODINGS) {
            const copy = fileAt(path + suffix);
            if (copy === null) {
                continue;
            }
            headers['Vary'] = 'Accept-Encoding';
            if (encoding === null && accepted(request.headers['accept-encoding'], coding) > 0) {
                encoding = coding;
                sent = path + suffix;
                sentStat = copy;
            }
        }
        if (encoding !== null) {
            headers['Content-Encoding'] = encoding;
        }
        const tag = `"${sentStat.size.toString(36)}-${Math.floor(sentStat.mtimeMs).toString(36)}` +
                    `${encoding ? '-' + encoding : ''}"`;
        headers['ETag'] = tag;
        headers['Last-Modified'] = sentStat.mtime.toUTCString();
        const wanted = request.headers['if-none-match'];
        if (wanted && wanted.split(',').some((t) => t.trim().replace(/^W\//, '') === tag)) {
            response.writeHead(304, headers);
            response.end();
            return;
        }
        headers['Content-Length'] = sentStat.size;
        response.writeHead(200, headers);
        if (request.method === 'HEAD') {
            response.end();
            return;
        }
        createReadStream(sent).pipe(response);
    };
}

// Serves the page in folder on 127.0.0.1 (port 0: a free one); its address and a close().
export async function servePage(folder, {port = 0, handler = pageHandler(folder)} = {}) {
    const server = createServer(handler);
    await new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', resolve);
    });
    const url = `http://127.0.0.1:${server.address().port}/`;
    return {url, close: () => new Promise((resolve) => server.close(resolve))};
}

if (process.argv[1] && fileURLToPath(import.meta.url) === normalize(process.argv[1])) {
    const [folder, port = '8000'] = process.argv.slice(2);
    if (!folder || !fileAt(join(folder, 'index.html'))) {
        console.error('usage: node serve.mjs FOLDER [PORT]   (FOLDER holds the built page: make web)');
        process.exit(2);
    }
    try {
        const {url} = await servePage(folder, {port: Number(port)});
        console.log(`Skerrow is served at ${url} (Ctrl+C stops it)`);
    } catch (error) {
        console.error(`serve: cannot serve on 127.0.0.1:${port}: ${error.message}`);
        process.exit(1);
    }
}
