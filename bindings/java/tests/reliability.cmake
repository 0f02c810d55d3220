# Two more JUnit runs, each in its own virtual machine: the differential
# workload against the lines the C interface gives (tests/differential), and a
# long loop of calls whose resident memory must stay flat, with a heap fixed
# and touched up front so that only native memory can move.

set(lumora_reliability_dir tests/reliability/zovevuda/cryptography)
add_jar(lumora_java_reliability_tests
  SOURCES
    ${lumora_junit_dir}/TestSupport.java
    ${lumora_reliability_dir}/DifferentialTest.java
    ${lumora_reliability_dir}/MemoryLoopTest.java
  INCLUDE_JARS lumora_java_host ${lumora_junit_classpath})
add_dependencies(lumora_java_reliability_tests java_lumora)
get_target_property(lumora_reliability_jar lumora_java_reliability_tests JAR_FILE)

function(lumora_java_reliability_test name test_class)
  add_test(NAME ${name}
    COMMAND ${Java_JAVA_EXECUTABLE}
      -Xcheck:jni -Xms256m -Xmx256m -XX:+AlwaysPreTouch
      -Dlumora.library=$<TARGET_FILE:java_lumora>
      -Dlumora.digests=${PROJECT_SOURCE_DIR}/tests/differential/digests.txt
      -cp "${LUMORA_JUNIT_CONSOLE}${lumora_path_separator}${lumora_reliability_jar}${lumora_path_separator}${lumora_host_jar}"
      org.junit.platform.console.ConsoleLauncher
      --disable-banner --disable-ansi-colors --details=tree --details-theme=ascii
      --include-engine=junit-jupiter --fail-if-no-tests
      --select-class zovevuda.cryptography.${test_class})
  set_tests_properties(${name} PROPERTIES
    TIMEOUT 300
    FAIL_REGULAR_EXPRESSION "WARNING in native method;WARNING: JNI;FATAL ERROR in native method")
endfunction()

lumora_java_reliability_test(java_lumora_differential_test DifferentialTest)
lumora_java_reliability_test(java_lumora_memory_test MemoryLoopTest)
