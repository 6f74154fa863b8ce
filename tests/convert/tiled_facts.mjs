// Prints what Tiled read from a map, as Tiled itself writes it out in its JSON format
// (`tiled --export-map json`): one "key<TAB>value" line per fact, for a test to compare with
// the map the converter read.
//   node tiled_facts.mjs MAP.json
import { readFileSync } from 'node:fs';

const map = JSON.parse(readFileSync(process.argv[2], 'utf8'));
const facts = [];
const fact = (key, value) => facts.push(`${key}\t${value}`);

for (const key of ['width', 'height', 'tilewidth', 'tileheight', 'orientation']) {
    fact(`map.${key}`, map[key]);
}
for (const p of map.properties ?? []) {
    fact(`property.${p.name}`, p.value);
}
for (const t of map.tilesets ?? []) {
    fact(`tileset.${t.name}.firstgid`, t.firstgid);
    fact(`tileset.${t.name}.image`, t.image);
    for (const tile of t.tiles ?? []) {
        for (const p of tile.properties ?? []) {
            fact(`tile.${t.name}.${tile.id}.${p.name}`, p.value);
        }
        const frames = (tile.animation ?? []).map((f) => `${f.tileid}:${f.duration}`);
        fact(`tile.${t.name}.${tile.id}.frames`, frames.join(','));
    }
}
// Tile layers by their group's name and their own ("layer 0/base"): their names repeat in every
// group.
const layers = (list, group) => {
    for (const layer of list) {
        if (layer.type === 'group') {
            const inner = layer.layers ?? [];
            fact(`group.${layer.name}.visible`, layer.visible);
            fact(`group.${layer.name}.layers`, inner.map((l) => l.name).join(','));
            layers(inner, layer.name);
        } else if (layer.type === 'tilelayer') {
            const path = group === '' ? layer.name : `${group}/${layer.name}`;
            fact(`layer.${path}.visible`, layer.visible);
            fact(`layer.${path}.data`, (layer.data ?? []).join(','));
        }
    }
};
layers(map.layers ?? [], '');
console.log(facts.join('\n'));
