#ifndef TESTGROUP_H
#define TESTGROUP_H

// Test programs are built in groups: the tests of a group are one unit and
// one executable, which runs the test named by its first argument
// ("zandrel_tests_3 tst_outline -v2"). Every QTEST_*MAIN below registers its
// test under its file's name instead of defining main(); the body is Qt's own.
// This header comes first in every test unit (it is in the precompiled header).

#include <QtTest>

// A wait for something that must come ends as soon as it comes; the
// toolkit's five seconds would decide a verdict on a sanitized run that two
// loaded cores hold back, so the plain forms wait a minute.
#undef QTRY_VERIFY
#undef QTRY_VERIFY2
#undef QTRY_COMPARE
#define QTRY_VERIFY(expr) QTRY_VERIFY_WITH_TIMEOUT(expr, 60000)
#define QTRY_VERIFY2(expr, messageExpression) QTRY_VERIFY2_WITH_TIMEOUT(expr, messageExpression, 60000)
#define QTRY_COMPARE(expr, expected) QTRY_COMPARE_WITH_TIMEOUT(expr, expected, 60000)

namespace TestGroup {
// What a test's main does, as QTEST_MAIN writes it.
using Main = int (*)(int argc, char *argv[]);
// Registers main under the base name of file (tst_outline for
// ".../tst_outline.cpp"); always true.
bool add(const char *file, Main main);
} // namespace TestGroup

#undef QTEST_MAIN_WRAPPER
#define QTEST_MAIN_WRAPPER(TestObject, ...) \
    static int testGroupMain_##TestObject(int argc, char *argv[]) \
    { \
        TESTLIB_SELFCOVERAGE_START(#TestObject) \
        QT_PREPEND_NAMESPACE(QTest::Internal::callInitMain)<TestObject>(); \
        __VA_ARGS__ \
        TestObject tc; \
        QTEST_SET_MAIN_SOURCE_PATH \
        return QTest::qExec(&tc, argc, argv); \
    } \
    static const bool testGroupAdded_##TestObject = TestGroup::add(__FILE__, &testGroupMain_##TestObject);

#endif // TESTGROUP_H
