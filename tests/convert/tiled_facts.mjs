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
const layers = (list, group) => {
    for (const layer of list) {
        if (layer.type === 'group') {
            layers(layer.layers ?? [], layer.name);
        } else if (layer.type === 'tilelayer') {
            fact(`layer.${layer.name}.group`, group);
            fact(`layer.${layer.name}.visible`, layer.visible);
            fact(`layer.${layer.name}.data`, (layer.data ?? []).join(','));
        }
    }
};
layers(map.layers ?? [], '');
console.log(facts.join('\n'));
