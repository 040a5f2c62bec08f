/*
 * Turns a SprDefinition into definition text by writing its keys in a fixed order through a
 * DefWriter.
 */
#include "lib/sprwriter.h"

#include "lib/defwriter.h"

namespace tools {

namespace {

// Names take precedence: the number is written, in hex, only when no names are given.
void Flags(DefWriter &w, const char *key, uint32_t value, const std::string &names) {
    w.Key(key);
    if (!names.empty()) w.Flags(names);
    else w.Hex(value);
}

}  // namespace

std::string WriteSpr(const SprDefinition &d) {
    if (d.bmp.empty()) return {};
    DefWriter w;
    w.Key("bmp").String(d.bmp);
    Flags(w, "bmpflags", d.bmpFlags, d.bmpFlagNames);
    w.Key("Stripes").Int(d.stripes);
    Flags(w, "DefFlags", d.defFlags, d.defFlagNames);
    w.Key("DefAlpha").Int(d.defAlpha);
    w.Key("DefZoom").Int(d.defZoom);
    w.Key("DefRotate").Int(d.defRotate);
    w.Key("DefPhase").Int(d.defPhase);
    for (const SprAnimation &a : d.animations)
        w.Key("Animation").String(a.name).Int(a.delay).String(a.intro).String(a.loop).String(a.outro);
    const std::string &text = w.Text();
    // Checked once after all keys, so a bad value yields no text instead of a partial definition.
    if (!w.ok()) return {};
    return text;
}

}  // namespace tools
