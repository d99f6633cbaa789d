#include "src/import/xml/GPXSegmentScanner.h"

#include "src/import/xml/XMLImport.h"

#include <algorithm>
#include <array>
#include <cstring>

#ifdef __SSE2__
#include <emmintrin.h>
#endif

namespace XMLImport {

namespace {

// Deeper bodies are left to the tree, which has no limit; the scanner reads them recursively.
constexpr int kMaximumDepth = 32;

enum CharacterClass : unsigned char { Space = 1, NameStart = 2, NameCharacter = 4 };

// The parser's white space, and names of ASCII letters, digits, '_', ':', '-' and '.' (the
// parser takes more, which the scanner leaves to it).
constexpr auto kClasses = [] {
    std::array<unsigned char, 256> classes{};
    for (const char c : {' ', '\t', '\n', '\r'})
        classes[static_cast<unsigned char>(c)] = Space;
    for (int c = 0; c < 256; ++c) {
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || c == ':')
            classes[size_t(c)] = NameStart | NameCharacter;
        else if ((c >= '0' && c <= '9') || c == '-' || c == '.')
            classes[size_t(c)] = NameCharacter;
    }
    return classes;
}();

bool isSpace(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & Space;
}

bool isNameStart(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & NameStart;
}

bool isNameCharacter(char c)
{
    return kClasses[static_cast<unsigned char>(c)] & NameCharacter;
}

// The characters a text cannot hold as it stands in the tree: a reference, a carriage return
// (which the tree converts) and a null character (which ends the tree's data).
bool isSpecialInText(char c)
{
    return c == '&' || c == '\r' || c == '\0';
}

// The next '<' from `at`, none when there is none; `special` when a character of
// isSpecialInText lies before it.
[[gnu::always_inline]] inline const char* nextTag(const char* at, const char* end, bool& special)
{
#ifdef __SSE2__
    const __m128i open = _mm_set1_epi8('<'), ampersand = _mm_set1_epi8('&'), carriageReturn = _mm_set1_epi8('\r'),
                  zero = _mm_setzero_si128();
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const unsigned opens = unsigned(_mm_movemask_epi8(_mm_cmpeq_epi8(bytes, open)));
        const unsigned specials = unsigned(_mm_movemask_epi8(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, ampersand), _mm_cmpeq_epi8(bytes, carriageReturn)),
                         _mm_cmpeq_epi8(bytes, zero))));
        if (opens) {
            const unsigned first = unsigned(__builtin_ctz(opens));
            special = special || (specials & ((1u << first) - 1));
            return at + first;
        }
        special = special || specials;
    }
#endif
    for (; at != end; ++at) {
        if (*at == '<')
            return at;
        special = special || isSpecialInText(*at);
    }
    return nullptr;
}

// The text of an element that has none, as the tree gives it.
constexpr std::string_view kNoText("", 0);

std::string_view textOrEmpty(std::string_view text)
{
    return text.data() ? text : kNoText;
}

std::string_view viewOf(const QByteArray& bytes)
{
    return {bytes.constData(), size_t(bytes.size())};
}

const char* find(const char* from, const char* end, std::string_view what)
{
    const std::string_view rest(from, size_t(end - from));
    const size_t found = rest.find(what);
    return found == std::string_view::npos ? nullptr : from + found;
}

// Reads elements from the bytes, accepting only what the tree parser reads to the same values:
// anything else (references, carriage returns in texts, comments, processing instructions,
// character data sections, control characters in attribute values) is refused.
class Scanner {
public:
    // A scanner of bytes already read once is `trusted`: it does not check attribute values and
    // end tags again.
    Scanner(const char* at, const char* end, bool trusted) : m_at(at), m_end(end), m_trusted(trusted) {}

    const char* at() const { return m_at; }
    // Where the end tag that the last content ended with starts.
    const char* endTagStart() const { return m_endTagStart; }

    // At a name's first character: the name.
    bool name(std::string_view& name)
    {
        const char* const start = m_at;
        if (m_at == m_end || !isNameStart(*m_at))
            return false;
        ++m_at;
        while (m_at != m_end && isNameCharacter(*m_at))
            ++m_at;
        name = std::string_view(start, size_t(m_at - start));
        return true;
    }

    // Past an element's name: its attributes, each handed to `onAttribute`, through the end of
    // its start tag; `empty` for an element closed there.
    template <class F>
    bool attributes(bool& empty, F&& onAttribute)
    {
        for (;;) {
            if (m_at == m_end)
                return false;
            if (*m_at == '>') {
                ++m_at;
                empty = false;
                return true;
            }
            if (*m_at == '/') {
                if (m_end - m_at < 2 || m_at[1] != '>')
                    return false;
                m_at += 2;
                empty = true;
                return true;
            }
            if (!isSpace(*m_at))
                return false;
            skipSpace();
            if (m_at == m_end)
                return false;
            if (*m_at == '>' || *m_at == '/')
                continue;
            std::string_view attribute;
            if (!name(attribute))
                return false;
            skipSpace();
            if (m_at == m_end || *m_at != '=')
                return false;
            ++m_at;
            skipSpace();
            if (m_at == m_end || (*m_at != '"' && *m_at != '\''))
                return false;
            const char quote = *m_at++;
            const char* const value = m_at;
            const auto* close = static_cast<const char*>(std::memchr(m_at, quote, size_t(m_end - m_at)));
            if (!close)
                return false;
            // The tree turns white space into blanks and resolves references.
            if (!m_trusted && std::any_of(value, close, [](char c) {
                    return static_cast<unsigned char>(c) < 0x20 || c == '&' || c == '<';
                }))
                return false;
            onAttribute(attribute, std::string_view(value, size_t(close - value)));
            m_at = close + 1;
        }
    }

    // Past an element's start tag: its content through its end tag. Each child element goes to
    // `onChild` past its name, which reads it through its end; the first text that is not only
    // white space (the element's text in the tree) goes to `text` when given.
    template <class F>
    bool content(std::string_view element, std::string_view* text, F&& onChild)
    {
        for (;;) {
            bool special = false;
            const char* const open = nextTag(m_at, m_end, special);
            if (!open || (open != m_at && !textRun(m_at, open, special, text)))
                return false;
            m_at = open + 1;
            if (m_at == m_end)
                return false;
            if (*m_at == '/') {
                m_endTagStart = open;
                if (m_trusted) {
                    const auto* close = static_cast<const char*>(std::memchr(m_at, '>', size_t(m_end - m_at)));
                    m_at = close ? close + 1 : m_end;
                    return close != nullptr;
                }
                ++m_at;
                if (size_t(m_end - m_at) < element.size())
                    return false;
                for (const char c : element)
                    if (*m_at++ != c)
                        return false;
                skipSpace();
                if (m_at == m_end || *m_at != '>')
                    return false;
                ++m_at;
                return true;
            }
            std::string_view child;
            if (!name(child) || !onChild(child))
                return false;
        }
    }

    // Past an element's name: the element through its end, read for its form only.
    bool skip(std::string_view element, int depth)
    {
        return textElement(element, depth, nullptr);
    }

    // Past an element's name: the element through its end; its text in `text` when given
    // (without data when it has none).
    bool textElement(std::string_view element, int depth, std::string_view* text)
    {
        if (depth > kMaximumDepth)
            return false;
        bool empty = false;
        if (!attributes(empty, [](std::string_view, std::string_view) {}))
            return false;
        if (empty)
            return true;
        return content(element, text, [&](std::string_view child) { return skip(child, depth + 1); });
    }

private:
    void skipSpace()
    {
        while (m_at != m_end && isSpace(*m_at))
            ++m_at;
    }

    // Text between two tags, `special` when it holds a character of isSpecialInText. White space
    // alone makes no text in the tree; other text is kept as it stands unless it holds one.
    static bool textRun(const char* from, const char* to, bool special, std::string_view* text)
    {
        const char* c = from;
        while (c != to && isSpace(*c))
            ++c;
        if (c == to)
            return true;
        if (special && std::any_of(c, to, isSpecialInText))
            return false;
        if (text && !text->data())
            *text = std::string_view(from, size_t(to - from));
        return true;
    }

    const char* m_at;
    const char* const m_end;
    const bool m_trusted;
    const char* m_endTagStart = nullptr;
};

// The rank of a prefix among the extension prefixes when it is below `limit`, else `limit`.
size_t rankOf(const std::vector<QByteArray>& prefixes, std::string_view prefix, size_t limit)
{
    for (size_t rank = 0; rank < limit; ++rank)
        if (viewOf(prefixes[rank]) == prefix)
            return rank;
    return limit;
}

// Splits "prefix:local" at its last colon; false without one.
bool splitName(std::string_view name, std::string_view& prefix, std::string_view& local)
{
    const size_t colon = name.rfind(':');
    if (colon == std::string_view::npos)
        return false;
    prefix = name.substr(0, colon);
    local = name.substr(colon + 1);
    return true;
}

// The points of a segment body, read as the GPX reader reads them from the tree.
class PointReader {
public:
    PointReader(Scanner& scanner, const GPXSegmentNames& names, const std::vector<QByteArray>& prefixes)
        : m_scanner(scanner), m_segment(viewOf(names.segment)), m_point(viewOf(names.point)), m_time(viewOf(names.time)),
          m_elevation(viewOf(names.ele)), m_extensions(viewOf(names.extensions)), m_prefixes(prefixes)
    {
    }

    bool segment(const std::function<void(const GPXPointTexts&)>& onPoint)
    {
        return m_scanner.content(m_segment, nullptr, [&](std::string_view child) {
            if (child != m_point)
                return m_scanner.skip(child, 1);
            GPXPointTexts texts;
            if (!point(texts))
                return false;
            onPoint(texts);
            return true;
        });
    }

private:
    bool point(GPXPointTexts& texts)
    {
        bool empty = false;
        const bool read = m_scanner.attributes(empty, [&](std::string_view name, std::string_view value) {
            if (name == "lat" && !texts.latitude.data())
                texts.latitude = value;
            else if (name == "lon" && !texts.longitude.data())
                texts.longitude = value;
        });
        if (!read || empty)
            return read;
        bool timeSeen = false, elevationSeen = false;
        return m_scanner.content(m_point, nullptr, [&](std::string_view child) {
            if (!timeSeen && child == m_time) {
                timeSeen = true;
                return m_scanner.textElement(child, 2, &texts.time);
            }
            if (!elevationSeen && child == m_elevation) {
                elevationSeen = true;
                return m_scanner.textElement(child, 2, &texts.elevation);
            }
            if (!texts.hasExtensions && child == m_extensions) {
                texts.hasExtensions = true;
                return extensions(child, texts);
            }
            return m_scanner.skip(child, 2);
        });
    }

    bool extensions(std::string_view element, GPXPointTexts& texts)
    {
        bool empty = false;
        if (!m_scanner.attributes(empty, [](std::string_view, std::string_view) {}))
            return false;
        if (empty)
            return true;
        bool heartrateSeen = false, cadenceSeen = false, distanceSeen = false;
        size_t extensionRank = m_prefixes.size(), distanceRank = m_prefixes.size();
        return m_scanner.content(element, nullptr, [&](std::string_view child) {
            std::string_view* gpxdata = nullptr;
            if (child == "gpxdata:hr" && !heartrateSeen) {
                heartrateSeen = true;
                gpxdata = &texts.gpxdataHeartrate;
            } else if (child == "gpxdata:cadence" && !cadenceSeen) {
                cadenceSeen = true;
                gpxdata = &texts.gpxdataCadence;
            } else if (child == "gpxdata:distance" && !distanceSeen) {
                distanceSeen = true;
                gpxdata = &texts.gpxdataDistance;
            }
            std::string_view prefix, local;
            std::string_view* distance = nullptr;
            if (splitName(child, prefix, local)) {
                if (local == "TrackPointExtension") {
                    const size_t rank = rankOf(m_prefixes, prefix, extensionRank);
                    if (rank == extensionRank)
                        return m_scanner.skip(child, 3);
                    extensionRank = rank;
                    texts.hasTrackPointExtension = true;
                    return trackPointExtension(child, texts);
                }
                if (local == "distance") {
                    const size_t rank = rankOf(m_prefixes, prefix, distanceRank);
                    if (rank < distanceRank) {
                        distanceRank = rank;
                        distance = &texts.distance;
                    }
                }
            }
            if (!gpxdata && !distance)
                return m_scanner.skip(child, 3);
            std::string_view text;
            if (!m_scanner.textElement(child, 3, &text))
                return false;
            if (gpxdata)
                *gpxdata = text;
            if (distance)
                *distance = textOrEmpty(text);
            return true;
        });
    }

    // The values of the extension taken, which replace those of one with a later prefix.
    bool trackPointExtension(std::string_view element, GPXPointTexts& texts)
    {
        static constexpr std::string_view kLocals[] = {"hr", "cad", "power", "atemp"};
        std::string_view* const targets[] = {&texts.heartrate, &texts.cadence, &texts.power, &texts.temperature};
        for (std::string_view* target : targets)
            *target = {};
        bool empty = false;
        if (!m_scanner.attributes(empty, [](std::string_view, std::string_view) {}))
            return false;
        if (empty)
            return true;
        size_t ranks[4];
        std::fill(std::begin(ranks), std::end(ranks), m_prefixes.size());
        return m_scanner.content(element, nullptr, [&](std::string_view child) {
            std::string_view prefix, local;
            if (!splitName(child, prefix, local))
                return m_scanner.skip(child, 4);
            for (size_t index = 0; index < 4; ++index) {
                if (local != kLocals[index])
                    continue;
                const size_t rank = rankOf(m_prefixes, prefix, ranks[index]);
                if (rank == ranks[index])
                    break;
                ranks[index] = rank;
                std::string_view text;
                if (!m_scanner.textElement(child, 4, &text))
                    return false;
                *targets[index] = textOrEmpty(text);
                return true;
            }
            return m_scanner.skip(child, 4);
        });
    }

    Scanner& m_scanner;
    const std::string_view m_segment, m_point, m_time, m_elevation, m_extensions;
    const std::vector<QByteArray>& m_prefixes;
};

} // namespace

const GPXSegmentBody* GPXSkeleton::bodyOf(const char* elementName) const
{
    const qsizetype offset = elementName - parsed;
    const auto found = std::lower_bound(bodies.begin(), bodies.end(), offset,
                                        [](const GPXSegmentBody& body, qsizetype at) { return body.nameOffset < at; });
    return found != bodies.end() && found->nameOffset == offset ? &*found : nullptr;
}

bool makeGPXSkeleton(const QByteArray& data, std::optional<qsizetype> prolog, QByteArray& skeleton,
                     std::vector<GPXSegmentBody>& bodies)
{
    skeleton.resize(0);
    bodies.clear();
    const char* const begin = data.constData();
    const char* const end = begin + data.size();
    const QByteArray fixRoot = kFixRootName.toUtf8();
    const char* copied = begin;
    if (prolog) {
        skeleton.append(begin, *prolog).append('<').append(fixRoot).append('>');
        copied = begin + *prolog;
    }
    // A null character ends the tree's data early, which the skeleton would not show.
    const auto copyUpTo = [&](const char* to) {
        if (std::memchr(copied, 0, size_t(to - copied)))
            return false;
        skeleton.append(copied, to - copied);
        copied = to;
        return true;
    };
    std::string_view segmentName;
    const char* at = begin;
    while (at != end) {
        const auto* open = static_cast<const char*>(std::memchr(at, '<', size_t(end - at)));
        if (!open || open + 1 == end)
            break;
        at = open + 1;
        // Markup that may hold a segment's tags without being one is passed over as the
        // parser passes it; a document type may declare entities, so it is left to the tree.
        if (*at == '!' || *at == '?') {
            const std::string_view rest(at, size_t(end - at));
            std::string_view opening = "?", close = "?>";
            if (rest.starts_with("!--"))
                opening = "!--", close = "-->";
            else if (rest.starts_with("![CDATA["))
                opening = "![CDATA[", close = "]]>";
            else if (*at == '!')
                return false;
            const char* const found = find(at + opening.size(), end, close);
            if (!found)
                return false;
            at = found + close.size();
            continue;
        }
        Scanner tag(at, end, false);
        std::string_view name;
        if (*at == '/' || !tag.name(name))
            continue;
        // A name that goes on with characters the scanner does not read is not the one read.
        if (tag.at() != end && !isSpace(*tag.at()) && *tag.at() != '>' && *tag.at() != '/')
            name = {};
        if (segmentName.empty()) {
            if (name != "gpx" && name != "gpx:gpx")
                return false;
            segmentName = name == "gpx" ? std::string_view("trkseg") : std::string_view("gpx:trkseg");
        }
        // To the end of the start tag, over quoted values as the parser reads them.
        at = tag.at();
        while (at != end && *at != '>') {
            if (*at == '"' || *at == '\'') {
                const auto* close = static_cast<const char*>(std::memchr(at + 1, *at, size_t(end - at - 1)));
                if (!close)
                    return false;
                at = close;
            }
            ++at;
        }
        if (at == end)
            return false;
        ++at;
        if (name != segmentName || at[-2] == '/')
            continue;
        Scanner body(at, end, false);
        qsizetype children = 0;
        if (!body.content(name, nullptr, [&](std::string_view child) {
                ++children;
                return body.skip(child, 1);
            }))
            return false;
        if (!copyUpTo(at))
            return false;
        bodies.push_back({skeleton.size() - qsizetype(at - (open + 1)), at - begin, children});
        copied = body.endTagStart();
        at = body.at();
    }
    if (segmentName.empty() || bodies.empty() || !copyUpTo(end))
        return false;
    if (prolog)
        skeleton.append("</").append(fixRoot).append('>');
    return true;
}

bool scanGPXSegment(const QByteArray& data, qsizetype begin, const GPXSegmentNames& names,
                    const std::vector<QByteArray>& extensionPrefixes,
                    const std::function<void(const GPXPointTexts&)>& onPoint)
{
    Scanner scanner(data.constData() + begin, data.constData() + data.size(), true);
    return PointReader(scanner, names, extensionPrefixes).segment(onPoint);
}

} // namespace XMLImport
