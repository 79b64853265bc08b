/*
 * Reads a misspelt prompt word as a word the model knows by comparing it with each word of each
 * indexed term. The comparison uses a bounded edit distance that also counts a swap of neighbours
 * as one edit. correctedWord rejects candidates by length before computing a distance and tightens
 * the bound to the best distance so far. Only then does it read the whole term's postings to see
 * whether it names a symbol strongly.
 */
#include "prompt/TypoCorrection.h"

#include <algorithm>
#include <numeric>
#include <array>

namespace nano {

namespace {
constexpr std::size_t kLongestWord = 40;  // longer words are never a typo's correction

bool namesASymbolStrongly(std::string_view term, const PartsModel& model) {
    const auto postings = model.postings(term);
    return std::any_of(postings.begin(), postings.end(),
                       [](const PostingRecord& posting) { return posting.strength >= kTypoTargetStrength; });
}
}  // namespace

// A 3-letter word gets 0 edits and is never corrected; "twiter", with 6 letters, gets 1 and so
// reaches "twitter"; 8 letters get 2.
std::size_t allowedEdits(std::size_t letters) { return letters <= 3 ? 0 : letters <= 6 ? 1 : 2; }

std::size_t editDistance(std::string_view a, std::string_view b, std::size_t most) {
    const std::size_t longer = std::max(a.size(), b.size()), shorter = std::min(a.size(), b.size());
    // Lengths further apart than most already need more than most insertions or deletions; b is
    // capped because each row holds kLongestWord + 1 entries.
    if (longer - shorter > most || b.size() > kLongestWord) return most + 1;
    // Three rows of the table: two back (for swaps), the last one and this one.
    std::array<std::size_t, kLongestWord + 1> rows[3];
    auto* twoBack = &rows[0];
    auto* last = &rows[1];
    auto* row = &rows[2];
    std::iota(last->begin(), last->begin() + static_cast<std::ptrdiff_t>(b.size() + 1), std::size_t{0});
    std::size_t lastBest = 0;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        (*row)[0] = i;
        std::size_t rowBest = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t change = a[i - 1] == b[j - 1] ? 0 : 1;
            std::size_t edits = std::min({(*last)[j] + 1, (*row)[j - 1] + 1, (*last)[j - 1] + change});
            // A swap of neighbours costs one edit from two rows back: for "ab" against "ba" the
            // cell at i = 2, j = 2 takes 0 + 1. The i > 1 test keeps the first row from reading
            // twoBack before it is filled.
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                edits = std::min(edits, (*twoBack)[j - 2] + 1);
            (*row)[j] = edits;
            rowBest = std::min(rowBest, edits);
        }
        // No later row can come back within most (a swap reaches two rows back).
        if (rowBest > most && lastBest >= most) return most + 1;
        lastBest = rowBest;
        std::swap(twoBack, last);
        std::swap(last, row);
    }
    return std::min((*last)[b.size()], most + 1);
}

std::optional<std::string> correctedWord(std::string_view word, const PartsModel& model) {
    if (!std::all_of(word.begin(), word.end(), [](char c) { return c >= 'a' && c <= 'z'; })) return std::nullopt;
    const std::size_t most = allowedEdits(word.size());
    if (most == 0 || word.size() > kLongestWord) return std::nullopt;
    std::optional<std::string> best;
    std::size_t bestEdits = most + 1;
    bool bestSharesFirst = false;
    for (std::size_t t = 0; t < model.termCount(); ++t) {
        const std::string_view term = model.term(t);
        for (std::size_t from = 0; from < term.size();) {
            const std::size_t space = std::min(term.find(' ', from), term.size());
            const std::string_view known = term.substr(from, space - from);
            from = space + 1;
            if (known.size() < 4 || known == word || known.size() + most < word.size() ||
                word.size() + most < known.size())
                continue;
            // The bound shrinks to the best distance so far, so a later candidate is cut off once
            // it cannot tie.
            const std::size_t edits = editDistance(word, known, std::min(most, bestEdits));
            const bool sharesFirst = known.front() == word.front();
            // A tie wins only by sharing the first letter when the best does not; the postings are
            // read only after the distance passes, and for the whole term, so a word of a phrase
            // counts when the phrase names a symbol strongly.
            if ((edits < bestEdits || (edits == bestEdits && edits <= most && sharesFirst && !bestSharesFirst)) &&
                namesASymbolStrongly(term, model)) {
                best = std::string(known);
                bestEdits = edits;
                bestSharesFirst = sharesFirst;
            }
        }
    }
    return bestEdits <= most ? best : std::nullopt;
}

}  // namespace nano
