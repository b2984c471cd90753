# Every screen read as a screen reader reads it: no nameless control, no window that is
# not one, the named controls each screen must have, and Tab in reading order.
brindlequay_e2e(test_accessibility_e2e SCRIPT accessibility-e2e.sh SESSION_BUS)
