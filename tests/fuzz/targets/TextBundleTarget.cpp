// Translation catalogues (MO): the input is the catalogue. One that loads is
// asked for fixed keys and for each of its own translations as a key.

#include <cstdlib>
#include <fstream>
#include <string>

#include "data/DIVATextBundle.h"
#include "fuzz/FuzzSupport.h"
#include "support/MoCatalogue.h"
#include "support/TempDir.h"

namespace {

// Caps how many of the catalogue's own translations are asked back as keys.
constexpr uint32_t kMaxOwnKeys = 64;

void Run(const uint8_t* data, size_t size)
{
    FuzzEngineState();
    StrongRef<DIVATextBundle> bundle(new DIVATextBundle());
    if (!bundle->LoadFromBytes(data, size))
        return;
    // Any key that is found must yield a non-null translation at its index.
    for (const char* key : {"", "Hello", "apple", "key", "other", "a rather long untranslated text number 7"}) {
        const int64_t index = bundle->FindString(key);
        if (index >= 0)
            FuzzExpect(bundle->TranslationAt(uint32_t(index)) != nullptr, "a found key has no translation");
    }
    // Walks translations from index 0 until one is null or 64 have been read. Each one is copied
    // into a std::string first, so the lookup argument is a separate buffer, not the bundle's own
    // memory.
    for (uint32_t i = 0; i < kMaxOwnKeys; ++i) {
        const char* translation = bundle->TranslationAt(i);
        if (!translation)
            break;
        const std::string key = translation;
        bundle->FindString(key.c_str());
    }
}

// Catalogues made by msgfmt in both byte orders; none when it is missing.
std::vector<FuzzSeed> MsgfmtSeeds()
{
    // The .po source has a header entry, a plural entry and a context entry, so msgfmt's output
    // covers those forms.
    TempDir folder;
    std::ofstream(folder / "fr.po")
        << "msgid \"\"\nmsgstr \"Content-Type: text/plain; charset=UTF-8\\n\"\n"
           "\"Plural-Forms: nplurals=2; plural=(n != 1);\\n\"\n\n"
           "msgid \"Hello\"\nmsgstr \"Bonjour\"\n\n"
           "msgid \"apple\"\nmsgid_plural \"apples\"\nmsgstr[0] \"pomme\"\nmsgstr[1] \"pommes\"\n\n"
           "msgctxt \"menu\"\nmsgid \"Open\"\nmsgstr \"Ouvrir\"\n\n"
           "msgid \"a rather long untranslated text number 7\"\nmsgstr \"traduction 7\"\n";
    std::vector<FuzzSeed> seeds;
    for (const char* order : {"little", "big"}) {
        const std::string out = folder / (std::string(order) + ".mo");
        const std::string command = "msgfmt --endianness=" + std::string(order) + " -o '" + out + "' '" +
                                    (folder / "fr.po") + "' 2>/dev/null";
        // A failed command, such as msgfmt being absent, skips that byte order; its error output
        // is discarded.
        if (std::system(command.c_str()) != 0)
            continue;
        const std::string bytes = folder.ReadFile(std::string(order) + ".mo");
        seeds.push_back({std::string("msgfmt-") + order, BytesOf(bytes)});
    }
    return seeds;
}

std::vector<FuzzSeed> Seeds()
{
    using namespace std::string_literals;
    // The s suffix keeps the embedded zero bytes; a plain literal would stop at the first one.
    // Plural ids and strings therefore stay joined as "apple\0apples".
    const std::vector<MoEntry> entries = {
        {"", "Content-Type: text/plain; charset=UTF-8\n"}, {"Hello", "Bonjour"}, {"apple\0apples"s, "pomme\0pommes"s},
        {"key", "value"}, {"other", "autre"}};
    std::vector<FuzzSeed> seeds = {
        {"little", BytesOf(BuildMoCatalogue(entries, 7, false))},
        {"big", BytesOf(BuildMoCatalogue(entries, 11, true))},
        {"no-hash-table", BytesOf(BuildMoCatalogue(entries, 0, false))},
        {"empty", BytesOf(BuildMoCatalogue({}, 3, false))},
    };
    for (FuzzSeed& seed : MsgfmtSeeds())
        seeds.push_back(std::move(seed));
    return seeds;
}

}  // namespace

CORVANTA_FUZZ_TARGET(mo_catalogue, Run, Seeds)
