# Read by ctest after the GoogleTest suites are listed. The tests named here write 10,000 to 100,000 pages to
# the real disk: seconds on an idle machine, minutes on a busy one. They carry the label slow beside their
# suite's, so that the fast loop (ctest --preset unit) leaves them out. ctest passes over a name that matches no
# test: a test renamed without its entry here only makes the fast loop slower.
set_tests_properties(
  GenerationRun.ListsLongerThanSixteenBitsAreProcessedWholly
  GenerationRun.TriesEveryNumberInOrderWhenDrawsKeepHittingTakenNames
  PROPERTIES LABELS "unit;slow")
set_tests_properties(Window.AHundredThousandKeywordsRunThroughTheWindow PROPERTIES LABELS "window;slow")
