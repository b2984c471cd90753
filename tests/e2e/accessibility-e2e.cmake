# Every screen read as a screen reader reads it: no nameless control, no filler window.
brindlequay_e2e(test_accessibility_e2e SCRIPT accessibility-e2e.sh SESSION_BUS)
