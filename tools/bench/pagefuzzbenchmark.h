#pragma once

#include <QStringList>

// "pagefuzz [--pages N] [--seed S]": feeds the order detail page parser and
// the list page reader with pages made from sample order pages and random
// text, mutated (characters flipped, inserted and deleted, pages cut short,
// markers repeated or removed, blocks repeated up to 1 MB pages). Reports
// the slowest page, the median time a page and the time per MB of large and
// middle-sized pages, which shows whether the time grows in proportion to
// the page. A page that crashes the readers ends the run.
namespace PageFuzzBenchmark {

int run(const QStringList &arguments);

} // namespace PageFuzzBenchmark
