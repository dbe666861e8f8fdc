#include "glyphscan/recognition/script_models.h"

#include <array>
#include <utility>

namespace glyphscan {
namespace {

struct ScriptEntry {
    std::string_view script;
    std::array<std::string_view, 4> models;  // best first; empty names end the list
};

// Script models first (Debian's packages of script data): each reads every language of its
// script. The language models after them (its packages of language data) are what is left when
// the script model is missing.
constexpr std::array kScripts{
    ScriptEntry{"Latin", {"Latin"}},
    ScriptEntry{"Fraktur", {"Fraktur", "Latin"}},
    ScriptEntry{"Cyrillic", {"Cyrillic", "rus", "ukr", "bul"}},
    ScriptEntry{"Greek", {"Greek", "ell"}},
    ScriptEntry{"Han", {"HanS", "chi_sim", "HanT", "chi_tra"}},
    ScriptEntry{"Japanese", {"Japanese", "jpn"}},
    ScriptEntry{"Hiragana", {"Japanese", "jpn"}},
    ScriptEntry{"Katakana", {"Japanese", "jpn"}},
    ScriptEntry{"Korean", {"Hangul", "kor"}},
    ScriptEntry{"Hangul", {"Hangul", "kor"}},
    ScriptEntry{"Arabic", {"Arabic", "ara"}},
    ScriptEntry{"Devanagari", {"Devanagari", "hin"}},
};

}  // namespace

std::vector<std::string> modelsForScript(std::string_view script) {
    for (const ScriptEntry& entry : kScripts) {
        if (entry.script != script) {
            continue;
        }
        std::vector<std::string> models;
        for (const std::string_view model : entry.models) {
            if (!model.empty()) {
                models.emplace_back(model);
            }
        }
        return models;
    }
    if (script.empty()) {
        return {};
    }
    return {std::string(script)};
}

std::optional<ReadingModel> installedModelForScript(std::string_view script,
                                                    const std::set<std::string>& installed) {
    for (std::string& model : modelsForScript(script)) {
        if (installed.contains(model)) {
            return readingModel(model);
        }
    }
    return std::nullopt;
}

ReadingModel readingModel(std::string_view name) {
    const bool korean = name == "Hangul" || name == "kor";
    const bool chinese = name == "HanS" || name == "chi_sim" || name == "HanT" || name == "chi_tra";
    PhotoRereading photo = PhotoRereading::none;
    if (name == kBaseModel) {
        photo = PhotoRereading::latinCharacters;
    } else if (chinese) {
        photo = PhotoRereading::anyCharacters;
    }
    return ReadingModel{
        .name = std::string(name),
        .layout = korean ? PageLayout::singleColumn : PageLayout::automatic,
        .photo = photo,
    };
}

}  // namespace glyphscan
