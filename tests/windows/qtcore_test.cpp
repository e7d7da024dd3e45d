// The parts of QtCore the world is built on, from the static QtCore linked into a Windows program.
#include <QList>
#include <QtAlgorithms>

#include <gtest/gtest.h>

namespace {

// Counts destructions, so that qDeleteAll can be seen to delete every element once.
struct Tracked
{
    // The counter belongs to the test and must outlive each element that points at it, because the
    // destructor writes through the pointer.
    explicit Tracked(int key, int *deaths) : key(key), deaths(deaths) {}
    ~Tracked() { ++*deaths; }
    int key;
    int *deaths;
};

// Compares the pointed-to keys, so sorting follows key values and not addresses. Strictly less, as
// a sort needs: two keys of 5 are neither before the other.
bool keyLess(const Tracked *a, const Tracked *b)
{
    return a->key < b->key;
}

TEST(QtCoreTest, ListOfPointersAppendsRemovesAndIndexes)
{
    int deaths = 0;
    Tracked a(1, &deaths), b(2, &deaths), c(3, &deaths);
    QList<Tracked *> list;
    list.append(&a);
    list.append(&b);
    list.append(&c);
    // A second &b, so that removeAll has a duplicate to find: four entries less two leaves &a and
    // &c, in order.
    list.append(&b);

    EXPECT_EQ(list.removeAll(&b), 2);
    ASSERT_EQ(list.count(), 2);
    EXPECT_EQ(list[0], &a);
    EXPECT_EQ(list[1], &c);
    EXPECT_EQ(deaths, 0) << "a list of pointers never owns its elements";
}

TEST(QtCoreTest, QSortOrdersByComparator)
{
    int deaths = 0;
    const int keys[] = { 5, -2, 9, 0, 5, 3, -7, 12, 1, 4, 8, 2 };
    QList<Tracked *> list;
    for (int key : keys)
        list.append(new Tracked(key, &deaths));

    qSort(list.begin(), list.end(), keyLess);

    ASSERT_EQ(list.count(), int(sizeof(keys) / sizeof(keys[0])));
    // Less-or-equal, since the two 5s end up side by side.
    for (int i = 1; i < list.count(); ++i)
        EXPECT_LE(list[i - 1]->key, list[i]->key) << "at index " << i;
    EXPECT_EQ(list.first()->key, -7);
    EXPECT_EQ(list.last()->key, 12);
    qDeleteAll(list);
}

TEST(QtCoreTest, QDeleteAllDeletesEveryElementOnce)
{
    int deaths = 0;
    QList<Tracked *> list;
    for (int i = 0; i < 50; ++i)
        list.append(new Tracked(i, &deaths));

    qDeleteAll(list);

    EXPECT_EQ(deaths, 50);
    // The 50 pointers now dangle. They may be counted but not followed.
    EXPECT_EQ(list.count(), 50) << "qDeleteAll leaves the pointers in the list";
}

} // namespace
