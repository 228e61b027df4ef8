#include "core/listedit.h"

#include "core/filelock.h"
#include "core/listpieces.h"

#include <algorithm>
#include <deque>
#include <map>
#include <unordered_map>

namespace quillon {

// Another copy's save merged with this editor's edits, line by line.

namespace {

struct Hunk {
    int32_t base0, base1, their0, their1;
};

// The smallest edits from a to b (Myers), as the runs of lines that differ. Past a
// thousand edits the differing middle is taken as one run.
std::vector<Hunk> diffLines(const std::vector<int32_t>& a, const std::vector<int32_t>& b) {
    const auto n = static_cast<int32_t>(a.size());
    const auto m = static_cast<int32_t>(b.size());
    int32_t head = 0;
    while (head < n && head < m && a[head] == b[head])
        ++head;
    int32_t tail = 0;
    while (tail < n - head && tail < m - head && a[n - 1 - tail] == b[m - 1 - tail])
        ++tail;
    const int32_t na = n - head - tail;
    const int32_t nb = m - head - tail;
    if (na == 0 && nb == 0)
        return {};
    const auto at = [&](int32_t i) { return a[head + i]; };
    const auto bt = [&](int32_t j) { return b[head + j]; };

    constexpr int32_t kMostEdits = 1000;
    const int32_t most = std::min(na + nb, kMostEdits);
    std::vector<int32_t> v(static_cast<std::size_t>(2 * most + 3), 0);
    const int32_t offset = most + 1;
    std::vector<std::vector<int32_t>> trace;
    int32_t found = -1;
    for (int32_t d = 0; d <= most && found < 0; ++d) {
        trace.emplace_back(v.begin() + (offset - d), v.begin() + (offset + d + 1));
        for (int32_t k = -d; k <= d; k += 2) {
            int32_t x = (k == -d || (k != d && v[offset + k - 1] < v[offset + k + 1]))
                            ? v[offset + k + 1]
                            : v[offset + k - 1] + 1;
            int32_t y = x - k;
            while (x < na && y < nb && at(x) == bt(y)) {
                ++x;
                ++y;
            }
            v[offset + k] = x;
            if (x >= na && y >= nb) {
                found = d;
                break;
            }
        }
    }
    if (found < 0)
        return {Hunk{head, head + na, head, head + nb}};

    // Matched pairs, walked back from the end.
    std::vector<std::pair<int32_t, int32_t>> matches;
    int32_t x = na, y = nb;
    for (int32_t d = found; d > 0; --d) {
        const std::vector<int32_t>& before = trace[static_cast<std::size_t>(d)];
        const auto prev = [&](int32_t k) { return before[static_cast<std::size_t>(k + d)]; };
        const int32_t k = x - y;
        const int32_t prevK = (k == -d || (k != d && prev(k - 1) < prev(k + 1))) ? k + 1 : k - 1;
        const int32_t prevX = prev(prevK);
        const int32_t prevY = prevX - prevK;
        while (x > prevX && y > prevY) {
            --x;
            --y;
            matches.emplace_back(x, y);
        }
        x = prevX;
        y = prevY;
    }
    while (x > 0 && y > 0) {
        --x;
        --y;
        matches.emplace_back(x, y);
    }
    std::reverse(matches.begin(), matches.end());

    std::vector<Hunk> hunks;
    int32_t pa = 0, pb = 0;
    matches.emplace_back(na, nb);
    for (const auto& [ma, mb] : matches) {
        if (ma > pa || mb > pb)
            hunks.push_back(Hunk{head + pa, head + ma, head + pb, head + mb});
        pa = ma + 1;
        pb = mb + 1;
    }
    return hunks;
}

} // namespace

std::string ListDocument::mergeInto(const std::string& current, const std::string& file) const {
    if (current == raw_)
        return render();
    const ListDocument theirs = parse(current);
    // Lines compared by their bytes, each text numbered once.
    std::unordered_map<std::string_view, int32_t> ids;
    const auto idsOf = [&](const ListDocument& list) {
        std::vector<int32_t> out;
        out.reserve(list.lines_.size());
        for (std::size_t i = 0; i < list.lines_.size(); ++i)
            out.push_back(ids.try_emplace(list.content(static_cast<int32_t>(i)),
                                          static_cast<int32_t>(ids.size()))
                              .first->second);
        return out;
    };
    const std::vector<int32_t> baseIds = idsOf(*this);
    const std::vector<int32_t> theirIds = idsOf(theirs);
    const std::vector<Hunk> hunks = diffLines(baseIds, theirIds);

    // This editor's lines: 0 the heading, then the rows; where each line read went.
    std::vector<const ListRow*> mine;
    mine.reserve(rows_.size() + 1);
    mine.push_back(&heading_);
    for (const ListRow& r : rows_)
        mine.push_back(&r);
    // The line of theirs that each line read matches, where it is in no run of changes.
    std::vector<int32_t> matchOf(lines_.size(), -1);
    {
        int32_t base = 0, their = 0;
        const auto matchUpTo = [&](int32_t end) {
            for (; base < end; ++base, ++their)
                matchOf[static_cast<std::size_t>(base)] = their;
        };
        for (const Hunk& h : hunks) {
            matchUpTo(h.base0);
            base = h.base1;
            their = h.their1;
        }
        matchUpTo(static_cast<int32_t>(lines_.size()));
    }
    std::vector<int32_t> placeOf(lines_.size(), -1);
    for (std::size_t p = 0; p < mine.size(); ++p)
        if (mine[p]->origin >= 0)
            placeOf[static_cast<std::size_t>(mine[p]->origin)] = static_cast<int32_t>(p);

    // Their lines go before or after one of mine, or in its place.
    struct Insert {
        int32_t their0, their1;
    };
    std::multimap<int32_t, Insert> before, after;
    std::vector<int32_t> replacedBy(mine.size(), -1);
    std::vector<bool> dropped(mine.size(), false);
    std::vector<int32_t> conflicts;
    for (const Hunk& h : hunks) {
        const auto deleted = [&](int32_t line) {
            return placeOf[static_cast<std::size_t>(line)] < 0;
        };
        const auto edited = [&](int32_t line) {
            return !deleted(line) &&
                   mine[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(line)])]->edited;
        };
        const int32_t count = h.base1 - h.base0;
        if (count == h.their1 - h.their0 && count > 0) {
            // Line for line: each one is theirs where this editor left it alone.
            for (int32_t k = 0; k < count; ++k) {
                const int32_t line = h.base0 + k;
                if (deleted(line)) {
                    conflicts.push_back(line);
                } else if (edited(line)) {
                    const auto ours = encoded(
                        *mine[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(line)])],
                        line == 0);
                    if (!ours || *ours != theirs.content(h.their0 + k))
                        conflicts.push_back(line);
                } else {
                    replacedBy[static_cast<std::size_t>(placeOf[static_cast<std::size_t>(line)])] =
                        h.their0 + k;
                }
            }
            continue;
        }
        bool touched = false;
        bool onlyDeleted = true;
        for (int32_t line = h.base0; line < h.base1; ++line) {
            touched = touched || deleted(line) || edited(line);
            onlyDeleted = onlyDeleted && !edited(line);
        }
        if (touched && !(onlyDeleted && h.their0 == h.their1)) {
            for (int32_t line = h.base0; line < h.base1; ++line)
                if (deleted(line) || edited(line))
                    conflicts.push_back(line);
            continue;
        }
        int32_t first = -1;
        for (int32_t line = h.base0; line < h.base1; ++line) {
            const int32_t place = placeOf[static_cast<std::size_t>(line)];
            if (place < 0)
                continue;
            dropped[static_cast<std::size_t>(place)] = true;
            if (first < 0 || place < first)
                first = place;
        }
        if (h.their0 == h.their1)
            continue;
        if (first >= 0) {
            before.emplace(first, Insert{h.their0, h.their1});
            continue;
        }
        // An insertion: after the nearest line above it that is still there.
        int32_t anchor = -1;
        for (int32_t line = h.base0 - 1; line >= 0 && anchor < 0; --line)
            anchor = placeOf[static_cast<std::size_t>(line)];
        if (anchor >= 0)
            after.emplace(anchor, Insert{h.their0, h.their1});
        else
            before.emplace(0, Insert{h.their0, h.their1});
    }
    if (!conflicts.empty()) {
        std::sort(conflicts.begin(), conflicts.end());
        conflicts.erase(std::unique(conflicts.begin(), conflicts.end()), conflicts.end());
        throw ListConflict(file, conflicts);
    }

    std::deque<std::string> made;
    std::vector<Piece> pieces;
    pieces.reserve(mine.size() + theirs.lines_.size());
    const auto addTheirs = [&](int32_t from, int32_t to) {
        for (int32_t t = from; t < to; ++t)
            pieces.push_back(Piece{theirs.content(t), theirs.terminator(t)});
    };
    for (std::size_t p = 0; p < mine.size(); ++p) {
        const auto place = static_cast<int32_t>(p);
        for (auto [it, end] = before.equal_range(place); it != end; ++it)
            addTheirs(it->second.their0, it->second.their1);
        const ListRow& r = *mine[p];
        const bool heading = p == 0;
        if (replacedBy[p] >= 0) {
            addTheirs(replacedBy[p], replacedBy[p] + 1);
        } else if (!dropped[p] &&
                   !(heading && r.origin < 0 && rowText(r).empty() && rows_.empty())) {
            if (!r.edited && r.origin >= 0 && matchOf[static_cast<std::size_t>(r.origin)] >= 0) {
                // The same text; its line end as the file has it now.
                const int32_t t = matchOf[static_cast<std::size_t>(r.origin)];
                addTheirs(t, t + 1);
            } else if (!r.edited && r.origin >= 0) {
                pieces.push_back(Piece{content(r.origin), terminator(r.origin)});
            } else {
                // A changed line keeps its line end as the file has it now, where it has it.
                std::string_view end;
                if (r.origin >= 0) {
                    const int32_t t = matchOf[static_cast<std::size_t>(r.origin)];
                    end = t >= 0 ? theirs.terminator(t) : terminator(r.origin);
                }
                made.push_back(encoded(r, heading).value_or(std::string()));
                pieces.push_back(Piece{made.back(), end});
            }
        }
        for (auto [it, end] = after.equal_range(place); it != end; ++it)
            addTheirs(it->second.their0, it->second.their1);
    }
    if (pieces.empty())
        return current;
    // New lines take the file's line end as it is now; ours where it has none.
    bool theirEnds = false;
    for (std::size_t t = 0; t < theirs.lines_.size() && !theirEnds; ++t)
        theirEnds = !withoutNul(theirs.terminator(static_cast<int32_t>(t))).empty();
    return joinPieces(pieces, theirEnds ? std::string_view(theirs.lineEnd_) : lineEnd(),
                      theirs.endsWithoutLineEnd());
}

std::string ListDocument::save(const std::string& path) const {
    std::string written;
    const std::size_t slash = path.find_last_of("/\\");
    const std::string file = slash == std::string::npos ? path : path.substr(slash + 1);
    changeFile(path, [&](const std::string& now) {
        written = mergeInto(now, file);
        return written;
    });
    return written;
}

} // namespace quillon
