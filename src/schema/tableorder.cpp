/*
 * Sorts tables so that a referenced table precedes the tables that reference it, even when some of
 * them reference each other in a circle. orderTables turns names into positions, groupsOf folds
 * each circle into one group, and the groups, which can no longer form a circle, are then released
 * parents first. Keys with both ends in one group go to cyclic, and deleteOrder just reverses the
 * finished list.
 */
#include "schema/tableorder.h"

#include <QHash>
#include <algorithm>
#include <queue>
#include <vector>

namespace {

// The strongly connected groups of the reference graph (Tarjan's algorithm, without recursion so
// that a long chain of tables cannot exhaust the stack). group[v] numbers the group of table v.
std::vector<int> groupsOf(const std::vector<std::vector<int>>& parents, int& groupCount) {
    const int n = int(parents.size());
    // index is the visiting number, -1 until visited; low is the smallest index found reachable
    // inside the open group. When A and B reference each other, A gets 0 and B gets 1. B's key
    // back to A lowers low[B] to 0, so B closes no group; A, whose low equals its index, closes
    // one holding both.
    std::vector<int> index(size_t(n), -1), low(size_t(n), 0), group(size_t(n), -1);
    std::vector<bool> onStack(size_t(n), false);
    std::vector<int> stack;
    struct Frame {
        int v;
        size_t next; // the next parent of v to look at
    };
    std::vector<Frame> frames;
    int counter = 0;
    groupCount = 0;
    for (int root = 0; root < n; ++root) {
        if (index[size_t(root)] >= 0)
            continue;
        frames.push_back({root, 0});
        index[size_t(root)] = low[size_t(root)] = counter++;
        stack.push_back(root);
        onStack[size_t(root)] = true;
        while (!frames.empty()) {
            // f points into frames, so it must not be used after a push_back or pop_back: next is
            // advanced before the push, and v is copied before the pop.
            Frame& f = frames.back();
            const auto& out = parents[size_t(f.v)];
            if (f.next < out.size()) {
                const int w = out[f.next++];
                if (index[size_t(w)] < 0) {
                    index[size_t(w)] = low[size_t(w)] = counter++;
                    stack.push_back(w);
                    onStack[size_t(w)] = true;
                    frames.push_back({w, 0});
                } else if (onStack[size_t(w)]) {
                    // Only a table still on the stack counts. One that already has a group cannot
                    // lead back to v, and using its index would spoil the test that closes a
                    // group.
                    low[size_t(f.v)] = std::min(low[size_t(f.v)], index[size_t(w)]);
                }
                continue;
            }
            const int v = f.v;
            frames.pop_back();
            if (!frames.empty())
                low[size_t(frames.back().v)] = std::min(low[size_t(frames.back().v)], low[size_t(v)]);
            if (low[size_t(v)] == index[size_t(v)]) {
                int w = -1;
                do {
                    w = stack.back();
                    stack.pop_back();
                    onStack[size_t(w)] = false;
                    group[size_t(w)] = groupCount;
                } while (w != v);
                ++groupCount;
            }
        }
    }
    return group;
}

} // namespace

QStringList TableOrder::deleteOrder() const {
    QStringList out = tables;
    std::reverse(out.begin(), out.end());
    return out;
}

TableOrder orderTables(const QStringList& tables, const QList<ForeignKeyEdge>& keys) {
    QStringList names;
    QHash<QString, int> position;
    for (const QString& t : tables)
        if (!position.contains(t)) {
            position.insert(t, int(names.size()));
            names << t;
        }
    const int n = int(names.size());
    std::vector<std::vector<int>> parents(static_cast<size_t>(n));
    // Both ends stay -1 for a key naming a table outside the list; the last loop tests this before
    // it indexes group.
    std::vector<std::pair<int, int>> edgeEnds(size_t(keys.size()), {-1, -1});
    for (qsizetype k = 0; k < keys.size(); ++k) {
        const auto child = position.constFind(keys[k].table);
        const auto parent = position.constFind(keys[k].referenced);
        if (child == position.constEnd() || parent == position.constEnd())
            continue;
        edgeEnds[size_t(k)] = {*child, *parent};
        parents[size_t(*child)].push_back(*parent);
    }

    int groupCount = 0;
    const std::vector<int> group = groupsOf(parents, groupCount);

    // Each group waits for the groups it references; among the groups that may go next, the one
    // whose first table was given first goes, so the order is stable and close to the given one.
    std::vector<std::vector<int>> members(static_cast<size_t>(groupCount));
    for (int v = 0; v < n; ++v)
        members[size_t(group[size_t(v)])].push_back(v); // ascending: v runs in given order
    std::vector<int> waitingFor(size_t(groupCount), 0);
    std::vector<std::vector<int>> dependants(static_cast<size_t>(groupCount));
    for (int v = 0; v < n; ++v)
        for (const int p : parents[size_t(v)]) {
            const int gc = group[size_t(v)], gp = group[size_t(p)];
            if (gc == gp)
                continue;
            // Two keys between the same groups count twice here and are listed twice in
            // dependants, so the counter still reaches zero exactly once.
            ++waitingFor[size_t(gc)];
            dependants[size_t(gp)].push_back(gc);
        }
    using Ready = std::pair<int, int>; // first table's position, group
    // std::greater puts the smallest position on top. Given C, A, B with C referencing B, A and B
    // are ready at once and C only after B, so the result is A, B, C.
    std::priority_queue<Ready, std::vector<Ready>, std::greater<>> ready;
    for (int g = 0; g < groupCount; ++g)
        if (waitingFor[size_t(g)] == 0)
            ready.push({members[size_t(g)].front(), g});

    TableOrder order;
    order.tables.reserve(n);
    while (!ready.empty()) {
        const int g = ready.top().second;
        ready.pop();
        for (const int v : members[size_t(g)])
            order.tables << names[v];
        for (const int d : dependants[size_t(g)])
            if (--waitingFor[size_t(d)] == 0)
                ready.push({members[size_t(d)].front(), d});
    }

    for (qsizetype k = 0; k < keys.size(); ++k) {
        const auto [child, parent] = edgeEnds[size_t(k)];
        if (child >= 0 && group[size_t(child)] == group[size_t(parent)])
            order.cyclic << keys[k];
    }
    return order;
}
