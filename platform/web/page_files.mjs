// What the built page knows of the game's files: each one's size and checksum, written into
// index.html by the build (build_page.mjs) so that the page names a damaged or foreign file
// before it runs any. The checksum's own text goes into the page with the figures, so the page
// checks with the very function that summed them.

// FNV-1a, 32 bits: enough to tell a damaged or foreign file from the one built.
export function checksum(bytes) {
    let hash = 0x811c9dc5;
    for (let i = 0; i < bytes.length; i++) {
        hash = Math.imul(hash ^ bytes[i], 0x01000193);
    }
    return (hash >>> 0).toString(16).padStart(8, '0');
}

// The size and checksum of a file's bytes, as index.html lists it.
export function describe(bytes) {
    return {bytes: bytes.length, checksum: checksum(bytes)};
}

// index.html from its template: the build's version and files (name to describe()) in place of
// @BUILD@, the checksum function in place of @CHECKSUM@.
export function pageFor(template, build) {
    for (const mark of ['@BUILD@', '@CHECKSUM@']) {
        if (!template.includes(mark)) {
            throw new Error(`index.html has no ${mark} to fill in`);
        }
    }
    return template.replace('@BUILD@', () => JSON.stringify(build))
                   .replace('@CHECKSUM@', () => checksum.toString());
}
