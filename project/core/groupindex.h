#ifndef GROUPINDEX_H
#define GROUPINDEX_H

// Jumps between the groups of a list ordered by group (sprites, palettes,
// sounds). Both answer 0 when there is nowhere to jump, as the editors expect.

// The first position of the group before the one holding `pos`.
template <typename List, typename GroupOf>
int previousGroupStart(const List &list, int pos, GroupOf groupOf)
{
    if (pos < 1 || pos >= int(list.size()))
        return 0;
    const auto group = groupOf(list.at(pos));
    int i = pos - 1;
    while (i >= 0 && groupOf(list.at(i)) == group)
        --i;
    if (i < 0)
        return 0;
    const auto previous = groupOf(list.at(i));
    while (i > 0 && groupOf(list.at(i - 1)) == previous)
        --i;
    return i;
}

// The first position after `pos` that holds another group.
template <typename List, typename GroupOf>
int nextGroupStart(const List &list, int pos, GroupOf groupOf)
{
    if (pos < 0 || pos + 1 >= int(list.size()))
        return 0;
    const auto group = groupOf(list.at(pos));
    for (int i = pos + 1; i < int(list.size()); ++i) {
        if (groupOf(list.at(i)) != group)
            return i;
    }
    return 0;
}

#endif // GROUPINDEX_H
