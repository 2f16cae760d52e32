SELECT REGEXP_SUBSTR(X, '(123)(4(56)(78))', 1, 1, 'i', 4), REGEXP_INSTR(X, '[^ ]+', 1, 6, 1, 'imnx', 0),
       REGEXP_REPLACE(X, '([[:digit:]]{3})\.([[:digit:]]{3})', '(\1) \2', 1, 0, 'c'), REGEXP_COUNT(X, '^a', 1, 'm')
  FROM T WHERE REGEXP_LIKE(X, '^Ste(v|ph)en$', 'i') AND NOT REGEXP_LIKE(X, '[[:space:]]')
